'use strict';
// Operator messages: the list as the game shows it (last on top), a form to add or edit one
// with a live preview, and removal with confirmation. Pictures come from the packaged names.

(() => {
  const { el, clear, change, confirm } = Console;
  const buttonLabels = { 1: 'Open', 2: 'Play' };  // any other value: More
  let pictures = [];
  let messages = [];

  function findPicture(name) {
    return pictures.find((p) => p.name === name);
  }

  // The game's message row: picture, title, text and, with a link for this store, a button.
  function gameRow(m, seen) {
    const store = String(Console.storeType());
    const url = m.u && typeof m.u === 'object' ? m.u[store] : '';
    const shown = m.t && m.m && (m.p & 1);
    const row = el('div', { class: 'game-row' + (seen ? ' seen' : '') + (shown ? '' : ' hidden-message') });
    const pic = m.i ? Console.picture(findPicture(m.i), 96) : null;
    if (m.i) row.append(el('div', { class: 'pic' }, pic || el('span', { class: 'meta' }, m.i)));
    const words = el('div', { class: 'words' },
      el('div', { class: 'title' }, m.t || '(no title)'),
      el('div', { class: 'text' }, m.m || '(no text)'));
    if (url) words.append(el('div', { class: 'game-button' }, buttonLabels[m.b] || 'More'));
    const meta = [];
    if (m.n !== undefined) meta.push('#' + m.n);
    if (!shown) meta.push('not shown in the game');
    if (url) meta.push((m.v === undefined || m.v === 1 ? 'opens inside the game: ' : 'opens outside the game: ') + url);
    if (meta.length) words.append(el('div', { class: 'meta' }, meta.join(' · ')));
    row.append(words);
    return row;
  }

  function formFields() {
    return {
      id: Number(document.getElementById('message-id').value || 0),
      title: document.getElementById('message-title').value,
      text: document.getElementById('message-text').value,
      image: document.getElementById('message-image').value,
      button: Number(document.getElementById('message-button').value),
      url: document.getElementById('message-url').value.trim(),
      external: document.getElementById('message-open').value === 'outside',
      hidden: document.getElementById('message-hidden').checked,
      reason: document.getElementById('message-reason').value,
    };
  }

  function preview() {
    const f = formFields();
    const m = { t: f.title, m: f.text, p: f.hidden ? 0 : 1 };
    if (f.image) m.i = f.image;
    if (f.button) m.b = f.button;
    if (f.url) {
      m.v = f.external ? 0 : 1;
      m.u = { [Console.storeType()]: f.url };
    }
    clear(document.getElementById('message-preview'), gameRow(m, false));
    clear(document.getElementById('message-thumb'), f.image ? Console.picture(findPicture(f.image), 52) : null);
  }

  function fillForm(m) {
    const store = String(Console.storeType());
    document.getElementById('message-id').value = m ? m.n : '';
    document.getElementById('message-title').value = m ? m.t || '' : '';
    document.getElementById('message-text').value = m ? m.m || '' : '';
    document.getElementById('message-image').value = m && m.i ? m.i : '';
    document.getElementById('message-button').value = m && (m.b === 1 || m.b === 2) ? String(m.b) : '0';
    document.getElementById('message-url').value = m && m.u && m.u[store] ? m.u[store] : '';
    document.getElementById('message-open').value = m && m.v !== undefined && m.v !== 1 ? 'outside' : 'inside';
    document.getElementById('message-hidden').checked = !!(m && !(m.p & 1));
    document.getElementById('message-form-title').textContent = m ? 'Edit message #' + m.n : 'New message';
    document.getElementById('message-save').textContent = m ? 'Save changes' : 'Add message';
    preview();
  }

  function renderList() {
    const items = messages.filter((m) => m && typeof m === 'object').slice().reverse().map((m) =>
      el('div', { class: 'message-item', 'data-message': m.n },
        gameRow(m, false),
        el('div', { class: 'tools' },
          el('button', { class: 'plain small', onclick: () => fillForm(m) }, 'Edit'),
          el('button', {
            class: 'danger small',
            onclick: async () => {
              if (!(await confirm('Remove message #' + m.n + '?', '"' + (m.t || '') + '" disappears from every player\'s list.', 'Remove'))) return;
              const reason = document.getElementById('message-reason').value;
              if (await change('/api/messages/remove', { id: m.n, reason })) load();
            },
          }, 'Remove'))));
    document.getElementById('messages-count').textContent = '(' + items.length + ')';
    clear(document.getElementById('messages-list'),
      items.length ? items : [el('div', { class: 'empty' }, 'No messages yet.')]);
  }

  async function load() {
    const { record } = await Console.get('/api/application');
    messages = Array.isArray(record.messages) ? record.messages : [];
    renderList();
    document.body.dataset.ready = 'messages';
  }

  Console.page('messages', async () => {
    const answer = await Console.get('/api/pictures');
    pictures = answer.pictures;
    const select = document.getElementById('message-image');
    const files = el('optgroup', { label: 'Pictures (files)' });
    const frames = el('optgroup', { label: 'Sprite frames' });
    for (const p of pictures) (p.frame ? frames : files).append(el('option', { value: p.name }, p.name));
    select.append(files, frames);
    const form = document.getElementById('message-form');
    form.addEventListener('input', preview);
    form.addEventListener('change', preview);
    document.getElementById('message-cancel').addEventListener('click', () => fillForm(null));
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const fields = formFields();
      const editing = fields.id > 0;
      if (await change(editing ? '/api/messages/edit' : '/api/messages/add', fields,
        editing ? 'Message saved.' : 'Message added.')) {
        fillForm(null);
        load();
      }
    });
    fillForm(null);
    await load();
  });
})();
