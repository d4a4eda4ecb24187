'use strict';
// Players: find by uid or game-service id, see the record and its kept versions, and change
// coins with a reason (written to the audit log).

(() => {
  const { el, clear, change, confirm, time } = Console;
  let current = null;

  function show(player) {
    current = player;
    document.getElementById('player-result').hidden = false;
    document.getElementById('player-title').textContent = String(player.uid);
    document.getElementById('player-coins').textContent = player.coins;
    document.getElementById('player-trophies').textContent = player.trophies;
    document.getElementById('player-energy').textContent = player.energy;
    document.getElementById('player-games').textContent = player.gamesPlayed;
    document.getElementById('player-version').textContent = player.version;
    document.getElementById('player-gsid').textContent = player.gsId || '–';
    document.getElementById('player-gsname').textContent = player.gsName || '–';
    document.getElementById('player-record').textContent = Console.pretty(player.record);
    document.getElementById('coins-value').value = player.coins;
    const rows = player.history.map((v) =>
      el('tr', { class: v.version === player.version ? 'highlight' : '' },
        el('td', { class: 'mono' }, String(v.version)),
        el('td', { class: 'nowrap', title: time(v.storedAt) + ' UTC' }, time(v.storedAt).slice(5)),
        el('td', { class: 'num' }, String(v.coins)),
        el('td', { class: 'num' }, String(v.trophies)),
        el('td', { class: 'num' }, String(v.gamesPlayed)),
        el('td', {}, el('button', {
          class: 'plain small',
          onclick: async () => {
            try {
              const old = await Console.get('/api/players/version?uid=' + player.uid + '&version=' + v.version);
              document.getElementById('player-record').textContent =
                '// version ' + old.version + ', stored ' + time(old.storedAt) + '\n' + Console.pretty(old.record);
            } catch (e) {
              Console.toast(e.message, true);
            }
          },
        }, 'View'))));
    clear(document.getElementById('player-history'),
      rows.length ? rows : [el('tr', {}, el('td', { colspan: 6, class: 'empty' }, 'No versions kept.'))]);
    document.body.dataset.ready = 'player';
  }

  async function find(query) {
    try {
      show(await Console.get('/api/players/find?' + query));
    } catch (e) {
      document.getElementById('player-result').hidden = true;
      Console.toast(e.message, true);
    }
  }

  Console.page('players', async () => {
    document.getElementById('player-search').addEventListener('submit', (event) => {
      event.preventDefault();
      const uid = document.getElementById('player-uid').value.trim();
      const gs = document.getElementById('player-gs').value.trim();
      if (uid) find('uid=' + encodeURIComponent(uid));
      else if (gs) find('gs=' + encodeURIComponent(gs));
      else Console.toast('Give a uid or a game-service id.', true);
    });
    document.getElementById('coins-form').addEventListener('submit', async (event) => {
      event.preventDefault();
      if (!current) return;
      const coins = Number(document.getElementById('coins-value').value);
      const reason = document.getElementById('coins-reason').value.trim();
      if (!Number.isInteger(coins) || coins < 0) {
        Console.toast('Coins are a whole number, 0 or more.', true);
        return;
      }
      if (!reason) {
        Console.toast('Say why the coins change.', true);
        return;
      }
      if (!(await confirm('Change coins of ' + current.uid + '?', current.coins + ' → ' + coins + ' coins. Reason: ' + reason, 'Change coins'))) return;
      if (await change('/api/players/coins', { uid: current.uid, coins, reason })) {
        document.getElementById('coins-reason').value = '';
        find('uid=' + current.uid);
      }
    });
    const wanted = new URLSearchParams(location.search).get('uid');
    if (wanted) {
      document.getElementById('player-uid').value = wanted;
      await find('uid=' + encodeURIComponent(wanted));
    } else {
      document.body.dataset.ready = 'players';
    }
  });
})();
