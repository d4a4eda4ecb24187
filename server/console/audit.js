'use strict';
// The audit log: every change with who made it, what changed, why and from where.

(() => {
  const { el, clear, time } = Console;

  Console.page('audit', async () => {
    const { entries } = await Console.get('/api/audit?limit=200');
    const rows = entries.map((e) =>
      el('tr', {},
        el('td', { class: 'mono nowrap' }, time(e.time)),
        el('td', {}, e.operator),
        el('td', { class: 'mono' }, e.action),
        el('td', {}, e.detail),
        el('td', {}, e.reason || '–'),
        el('td', { class: 'mono' }, e.peer)));
    clear(document.getElementById('audit-list'),
      rows.length ? rows : [el('tr', {}, el('td', { colspan: 6, class: 'empty' }, 'Nothing changed yet.'))]);
    document.body.dataset.ready = 'audit';
  });
})();
