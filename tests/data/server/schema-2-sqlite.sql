-- A database as the backend wrote it at schema version 2 (its own schema text), with players
-- in crowded ties of trophies and games across blocks of ids and a day of tied daily results.
CREATE TABLE IF NOT EXISTS application (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  version INTEGER NOT NULL,
  record TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  uid INTEGER PRIMARY KEY,
  version INTEGER NOT NULL,
  record TEXT NOT NULL,
  has_progress INTEGER NOT NULL,
  trophies INTEGER NOT NULL,
  games INTEGER NOT NULL,
  name TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  secret TEXT NOT NULL DEFAULT ''
);
DROP INDEX IF EXISTS users_rank;
CREATE INDEX IF NOT EXISTS users_ranking ON users (has_progress, trophies DESC, games DESC, uid);
CREATE TABLE IF NOT EXISTS bindings (
  type TEXT NOT NULL,
  id TEXT NOT NULL,
  uid INTEGER NOT NULL REFERENCES users (uid),
  PRIMARY KEY (type, id)
);
CREATE TABLE IF NOT EXISTS rank_blocks (
  block INTEGER PRIMARY KEY,
  players INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS rank_trophies (
  trophies INTEGER PRIMARY KEY,
  players INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS rank_games (
  trophies INTEGER NOT NULL,
  games INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY (trophies, games)
);
CREATE TRIGGER IF NOT EXISTS users_rank_add AFTER INSERT ON users WHEN NEW.has_progress = 1
BEGIN
  INSERT INTO rank_blocks (block, players) VALUES (NEW.trophies >> 7, 1)
    ON CONFLICT (block) DO UPDATE SET players = players + 1;
  INSERT INTO rank_trophies (trophies, players) VALUES (NEW.trophies, 1)
    ON CONFLICT (trophies) DO UPDATE SET players = players + 1;
  INSERT INTO rank_games (trophies, games, players) VALUES (NEW.trophies, NEW.games, 1)
    ON CONFLICT (trophies, games) DO UPDATE SET players = players + 1;
END;
DROP TRIGGER IF EXISTS users_rank_move;
CREATE TRIGGER users_rank_move AFTER UPDATE OF has_progress, trophies, games ON users
WHEN OLD.has_progress IS NOT NEW.has_progress OR OLD.trophies IS NOT NEW.trophies OR
  OLD.games IS NOT NEW.games
BEGIN
  UPDATE rank_blocks SET players = players - 1
    WHERE OLD.has_progress = 1 AND block = OLD.trophies >> 7 AND
      NOT (NEW.has_progress = 1 AND NEW.trophies >> 7 = OLD.trophies >> 7);
  UPDATE rank_trophies SET players = players - 1
    WHERE OLD.has_progress = 1 AND trophies = OLD.trophies AND
      NOT (NEW.has_progress = 1 AND NEW.trophies = OLD.trophies);
  UPDATE rank_games SET players = players - 1
    WHERE OLD.has_progress = 1 AND trophies = OLD.trophies AND games = OLD.games AND
      NOT (NEW.has_progress = 1 AND NEW.trophies = OLD.trophies AND NEW.games = OLD.games);
  INSERT INTO rank_blocks (block, players) SELECT NEW.trophies >> 7, 1
    WHERE NEW.has_progress = 1 AND
      NOT (OLD.has_progress = 1 AND OLD.trophies >> 7 = NEW.trophies >> 7)
    ON CONFLICT (block) DO UPDATE SET players = players + 1;
  INSERT INTO rank_trophies (trophies, players) SELECT NEW.trophies, 1
    WHERE NEW.has_progress = 1 AND NOT (OLD.has_progress = 1 AND OLD.trophies = NEW.trophies)
    ON CONFLICT (trophies) DO UPDATE SET players = players + 1;
  INSERT INTO rank_games (trophies, games, players) SELECT NEW.trophies, NEW.games, 1
    WHERE NEW.has_progress = 1 AND
      NOT (OLD.has_progress = 1 AND OLD.trophies = NEW.trophies AND OLD.games = NEW.games)
    ON CONFLICT (trophies, games) DO UPDATE SET players = players + 1;
END;
CREATE TRIGGER IF NOT EXISTS users_rank_remove AFTER DELETE ON users WHEN OLD.has_progress = 1
BEGIN
  UPDATE rank_blocks SET players = players - 1 WHERE block = OLD.trophies >> 7;
  UPDATE rank_trophies SET players = players - 1 WHERE trophies = OLD.trophies;
  UPDATE rank_games SET players = players - 1
    WHERE trophies = OLD.trophies AND games = OLD.games;
END;
CREATE TABLE IF NOT EXISTS daily_scores (
  day INTEGER NOT NULL,
  uid INTEGER NOT NULL REFERENCES users (uid),
  total INTEGER NOT NULL,
  stars INTEGER NOT NULL,
  moves INTEGER NOT NULL,
  time_played INTEGER NOT NULL,
  submitted_at INTEGER NOT NULL,
  PRIMARY KEY (day, uid)
);
CREATE INDEX IF NOT EXISTS daily_scores_rank
  ON daily_scores (day, total DESC, time_played, moves, uid);
CREATE TABLE IF NOT EXISTS audit_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  time INTEGER NOT NULL,
  operator TEXT NOT NULL,
  action TEXT NOT NULL,
  detail TEXT NOT NULL,
  reason TEXT NOT NULL,
  peer TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS operator_settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS user_versions (
  uid INTEGER NOT NULL,
  version INTEGER NOT NULL,
  stored_at INTEGER NOT NULL,
  record TEXT NOT NULL,
  PRIMARY KEY (uid, version)
);
CREATE TRIGGER IF NOT EXISTS users_keep_inserted AFTER INSERT ON users BEGIN
  INSERT OR REPLACE INTO user_versions (uid, version, stored_at, record)
    VALUES (NEW.uid, NEW.version, NEW.updated_at, NEW.record);
  DELETE FROM user_versions WHERE uid = NEW.uid AND version <= NEW.version - 50;
END;
CREATE TRIGGER IF NOT EXISTS users_keep_updated AFTER UPDATE ON users BEGIN
  INSERT OR REPLACE INTO user_versions (uid, version, stored_at, record)
    VALUES (NEW.uid, NEW.version, NEW.updated_at, NEW.record);
  DELETE FROM user_versions WHERE uid = NEW.uid AND version <= NEW.version - 50;
END;
CREATE INDEX IF NOT EXISTS bindings_uid ON bindings (uid);
PRAGMA user_version = 2;
INSERT INTO users (uid, version, record, has_progress, trophies, games, name, updated_at) VALUES
  (12346, 1, '{}', 0, 0, 1, 'p0', 0),
  (36512349, 1, '{}', 1, 0, 1, 'p1', 0),
  (73012352, 1, '{}', 1, 0, 2, 'p2', 0),
  (109512355, 1, '{}', 1, 0, 1, 'p3', 0),
  (146012358, 1, '{}', 1, 40, 1, 'p4', 0),
  (182512361, 1, '{}', 1, 130, 2, 'p5', 0),
  (219012364, 1, '{}', 1, 0, 1, 'p6', 0),
  (255512367, 1, '{}', 1, 0, 1, 'p7', 0),
  (292012370, 1, '{}', 1, 0, 2, 'p8', 0),
  (328512373, 1, '{}', 0, 0, 1, 'p9', 0),
  (365012376, 1, '{}', 1, 40, 1, 'p10', 0),
  (401512379, 1, '{}', 1, 130, 2, 'p11', 0),
  (438012382, 1, '{}', 1, 0, 1, 'p12', 0),
  (474512385, 1, '{}', 1, 0, 1, 'p13', 0),
  (511012388, 1, '{}', 1, 0, 2, 'p14', 0),
  (547512391, 1, '{}', 1, 0, 1, 'p15', 0),
  (584012394, 1, '{}', 1, 40, 1, 'p16', 0),
  (620512397, 1, '{}', 1, 130, 2, 'p17', 0),
  (657012400, 1, '{}', 0, 0, 1, 'p18', 0),
  (693512403, 1, '{}', 1, 0, 1, 'p19', 0),
  (730012406, 1, '{}', 1, 0, 2, 'p20', 0),
  (766512409, 1, '{}', 1, 0, 1, 'p21', 0),
  (803012412, 1, '{}', 1, 40, 1, 'p22', 0),
  (839512415, 1, '{}', 1, 130, 2, 'p23', 0),
  (876012418, 1, '{}', 1, 0, 1, 'p24', 0),
  (912512421, 1, '{}', 1, 0, 1, 'p25', 0),
  (949012424, 1, '{}', 1, 0, 2, 'p26', 0),
  (985512427, 1, '{}', 0, 0, 1, 'p27', 0),
  (1022012430, 1, '{}', 1, 40, 1, 'p28', 0),
  (1058512433, 1, '{}', 1, 130, 2, 'p29', 0),
  (1095012436, 1, '{}', 1, 0, 1, 'p30', 0),
  (1131512439, 1, '{}', 1, 0, 1, 'p31', 0),
  (1168012442, 1, '{}', 1, 0, 2, 'p32', 0),
  (1204512445, 1, '{}', 1, 0, 1, 'p33', 0),
  (1241012448, 1, '{}', 1, 40, 1, 'p34', 0),
  (1277512451, 1, '{}', 1, 130, 2, 'p35', 0),
  (1314012454, 1, '{}', 0, 0, 1, 'p36', 0),
  (1350512457, 1, '{}', 1, 0, 1, 'p37', 0),
  (1387012460, 1, '{}', 1, 0, 2, 'p38', 0),
  (1423512463, 1, '{}', 1, 0, 1, 'p39', 0),
  (1460012466, 1, '{}', 1, 40, 1, 'p40', 0),
  (1496512469, 1, '{}', 1, 130, 2, 'p41', 0),
  (1533012472, 1, '{}', 1, 0, 1, 'p42', 0),
  (1569512475, 1, '{}', 1, 0, 1, 'p43', 0),
  (1606012478, 1, '{}', 1, 0, 2, 'p44', 0),
  (1642512481, 1, '{}', 0, 0, 1, 'p45', 0),
  (1679012484, 1, '{}', 1, 40, 1, 'p46', 0),
  (1715512487, 1, '{}', 1, 130, 2, 'p47', 0),
  (1752012490, 1, '{}', 1, 0, 1, 'p48', 0),
  (1788512493, 1, '{}', 1, 0, 1, 'p49', 0),
  (1825012496, 1, '{}', 1, 0, 2, 'p50', 0),
  (1861512499, 1, '{}', 1, 0, 1, 'p51', 0),
  (1898012502, 1, '{}', 1, 40, 1, 'p52', 0),
  (1934512505, 1, '{}', 1, 130, 2, 'p53', 0),
  (2097151, 1, '{}', 0, 0, 1, 'p54', 0),
  (2097152, 1, '{}', 1, 0, 1, 'p55', 0),
  (2097153, 1, '{}', 1, 0, 2, 'p56', 0),
  (4194303, 1, '{}', 1, 0, 1, 'p57', 0),
  (4194304, 1, '{}', 1, 40, 1, 'p58', 0),
  (2147483647, 1, '{}', 1, 130, 2, 'p59', 0);
INSERT INTO daily_scores (day, uid, total, stars, moves, time_played, submitted_at) VALUES
  (20811, 12346, 500, 2, 20, 60, 0),
  (20811, 36512349, 500, 2, 20, 60, 0),
  (20811, 73012352, 500, 2, 22, 60, 0),
  (20811, 109512355, 620, 2, 20, 60, 0),
  (20811, 146012358, 100, 2, 20, 60, 0),
  (20811, 182512361, 1000, 2, 22, 60, 0),
  (20811, 219012364, 500, 2, 20, 61, 0),
  (20811, 255512367, 500, 2, 20, 61, 0),
  (20811, 292012370, 500, 2, 22, 61, 0),
  (20811, 328512373, 620, 2, 20, 60, 0),
  (20811, 365012376, 100, 2, 20, 60, 0),
  (20811, 401512379, 1000, 2, 22, 60, 0),
  (20811, 438012382, 500, 2, 20, 60, 0),
  (20811, 474512385, 500, 2, 20, 60, 0),
  (20811, 511012388, 500, 2, 22, 60, 0),
  (20811, 547512391, 620, 2, 20, 61, 0),
  (20811, 584012394, 100, 2, 20, 61, 0),
  (20811, 620512397, 1000, 2, 22, 61, 0),
  (20811, 657012400, 500, 2, 20, 60, 0),
  (20811, 693512403, 500, 2, 20, 60, 0),
  (20811, 730012406, 500, 2, 22, 60, 0),
  (20811, 766512409, 620, 2, 20, 60, 0),
  (20811, 803012412, 100, 2, 20, 60, 0),
  (20811, 839512415, 1000, 2, 22, 60, 0),
  (20811, 876012418, 500, 2, 20, 61, 0),
  (20811, 912512421, 500, 2, 20, 61, 0),
  (20811, 949012424, 500, 2, 22, 61, 0),
  (20811, 985512427, 620, 2, 20, 60, 0),
  (20811, 1022012430, 100, 2, 20, 60, 0),
  (20811, 1058512433, 1000, 2, 22, 60, 0),
  (20811, 1095012436, 500, 2, 20, 60, 0),
  (20811, 1131512439, 500, 2, 20, 60, 0),
  (20811, 1168012442, 500, 2, 22, 60, 0),
  (20811, 1204512445, 620, 2, 20, 61, 0),
  (20811, 1241012448, 100, 2, 20, 61, 0),
  (20811, 1277512451, 1000, 2, 22, 61, 0),
  (20811, 1314012454, 500, 2, 20, 60, 0),
  (20811, 1350512457, 500, 2, 20, 60, 0),
  (20811, 1387012460, 500, 2, 22, 60, 0),
  (20811, 1423512463, 620, 2, 20, 60, 0),
  (20811, 1460012466, 100, 2, 20, 60, 0),
  (20811, 1496512469, 1000, 2, 22, 60, 0),
  (20811, 1533012472, 500, 2, 20, 61, 0),
  (20811, 1569512475, 500, 2, 20, 61, 0),
  (20811, 1606012478, 500, 2, 22, 61, 0),
  (20811, 1642512481, 620, 2, 20, 60, 0),
  (20811, 1679012484, 100, 2, 20, 60, 0),
  (20811, 1715512487, 1000, 2, 22, 60, 0),
  (20810, 1825012496, 300, 1, 18, 40, 0),
  (20810, 1861512499, 300, 1, 18, 40, 0);
