'use strict';
// The ranking: the top players and the players right above and below a given one.

(() => {
  const { el, clear } = Console;

  function rows(entries, highlight) {
    return entries.map((e) =>
      el('tr', { class: e.uid === highlight ? 'highlight' : '' },
        el('td', { class: 'num' }, String(e.rank)),
        el('td', {}, e.name || '(no name)'),
        el('td', { class: 'mono' }, el('a', { href: '/players?uid=' + e.uid }, String(e.uid))),
        el('td', { class: 'num' }, String(e.trophies)),
        el('td', { class: 'num' }, String(e.gamesPlayed))));
  }

  function empty(text) {
    return [el('tr', {}, el('td', { colspan: 5, class: 'empty' }, text))];
  }

  async function load(uid) {
    try {
      const board = await Console.get('/api/leaderboard' + (uid ? '?uid=' + encodeURIComponent(uid) : ''));
      clear(document.getElementById('board-top'),
        board.top.length ? rows(board.top, board.player) : empty('No player has stored progress yet.'));
      if (board.around) clear(document.getElementById('board-around'), rows(board.around, board.player));
      document.body.dataset.ready = uid ? 'around' : 'leaderboard';
    } catch (e) {
      Console.toast(e.message, true);
    }
  }

  Console.page('leaderboard', async () => {
    document.getElementById('board-form').addEventListener('submit', (event) => {
      event.preventDefault();
      load(document.getElementById('board-uid').value.trim());
    });
    await load('');
  });
})();
