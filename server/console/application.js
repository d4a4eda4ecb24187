'use strict';
// The application record: maintenance (with confirmation), the release notice per store type
// and the named options, each checked against its type before it is sent.

(() => {
  const { el, clear, change, confirm } = Console;
  const knownTypes = { themeId: 'number', enabledSets: 'numbers' };
  const typeNames = {
    number: 'number', numbers: 'list of numbers', text: 'text', texts: 'list of texts',
    switch: 'switch', json: 'JSON',
  };
  const checks = {
    number: /^\s*-?\d+\s*$/,
    numbers: /^\s*(-?\d+\s*(,\s*-?\d+\s*)*)?$/,
    switch: /^(true|false)$/,
    text: /^/,
    texts: /^/,
    json: { test: (v) => { try { JSON.parse(v); return true; } catch (e) { return false; } } },
  };

  function typeOf(name, value) {
    if (knownTypes[name]) return knownTypes[name];
    if (typeof value === 'boolean') return 'switch';
    if (Number.isInteger(value)) return 'number';
    if (typeof value === 'string') return 'text';
    if (Array.isArray(value) && value.every(Number.isInteger)) return 'numbers';
    if (Array.isArray(value) && value.every((v) => typeof v === 'string')) return 'texts';
    return 'json';  // objects, fractions, mixed lists: edited as JSON text
  }

  function asText(value, type) {
    if (type === 'json') return JSON.stringify(value);
    if (Array.isArray(value)) return value.join(', ');
    return String(value);
  }

  function checked(input, type) {
    const ok = checks[type].test(input.value);
    input.classList.toggle('invalid', !ok);
    input.title = ok ? '' : 'Not a ' + typeNames[type] + '.';
    return ok;
  }

  async function saveOption(name, type, input) {
    if (!checked(input, type)) {
      Console.toast('"' + input.value + '" is not a ' + typeNames[type] + '.', true);
      return;
    }
    const reason = document.getElementById('option-reason').value;
    if (await change('/api/application/option', { name, type, value: input.value, reason })) load();
  }

  function renderOptions(options) {
    const rows = Object.keys(options).sort().map((name) => {
      const type = typeOf(name, options[name]);
      const input = el('input', { type: 'text', value: asText(options[name], type), 'data-option': name });
      input.addEventListener('input', () => checked(input, type));
      return el('tr', {},
        el('td', { class: 'mono' }, name),
        el('td', {}, typeNames[type]),
        el('td', {}, input),
        el('td', {},
          el('button', { class: 'secondary small', onclick: () => saveOption(name, type, input) }, 'Save'), ' ',
          el('button', {
            class: 'danger small',
            onclick: async () => {
              if (!(await confirm('Remove option ' + name + '?', 'The game falls back to its default for it.', 'Remove'))) return;
              const reason = document.getElementById('option-reason').value;
              if (await change('/api/application/option/remove', { name, reason })) load();
            },
          }, 'Remove')));
    });
    clear(document.getElementById('options-list'),
      rows.length ? rows : [el('tr', {}, el('td', { colspan: 4, class: 'empty' }, 'No options set.'))]);
  }

  function renderReleases(releases) {
    const rows = Object.keys(releases).sort().map((store) =>
      el('tr', {}, el('td', {}, 'Store ' + store), el('td', { class: 'num mono' }, String(releases[store]))));
    clear(document.getElementById('release-list'),
      rows.length ? rows : [el('tr', {}, el('td', { colspan: 2, class: 'empty' }, 'No release announced.'))]);
  }

  // Which players a release notice blocks: phones of that store type are sent to their store page
  // and cannot play the older version; the desktop and web games have no store page, so they
  // show the notice with "Later" and play on.
  function releaseReach(storeType) {
    return 'Blocks: phone players of store type ' + storeType + ' with an older version, until they ' +
      'update from the store page. Does not block: desktop and web players, who see a notice ' +
      'with "Later" and keep playing.';
  }

  let maintenanceOn = false;

  function renderMaintenance(on) {
    maintenanceOn = on;
    const state = document.getElementById('maintenance-state');
    state.textContent = on ? 'in maintenance' : 'open to players';
    state.className = 'pill ' + (on ? 'on' : 'off');
    const toggle = document.getElementById('maintenance-toggle');
    toggle.textContent = on ? 'Switch maintenance off' : 'Switch maintenance on';
    toggle.className = on ? 'secondary' : '';
  }

  async function load() {
    const { record } = await Console.get('/api/application');
    document.getElementById('app-version').textContent = 'version ' + record.version;
    renderMaintenance(!!record.maintenance);
    renderReleases(record.new_release || {});
    renderOptions(record.options || {});
    document.body.dataset.ready = 'application';
  }

  Console.page('application', async () => {
    document.getElementById('maintenance-toggle').addEventListener('click', async () => {
      const on = !maintenanceOn;
      const sure = await confirm(on ? 'Switch maintenance on?' : 'Switch maintenance off?',
        on ? 'Every player request will be refused with -503 until you switch it off again.'
           : 'Players can use the game again at once.',
        on ? 'Switch on' : 'Switch off');
      if (!sure) return;
      const reason = document.getElementById('maintenance-reason').value;
      if (await change('/api/application/maintenance', { on, reason },
        on ? 'Maintenance is on.' : 'Maintenance is off.')) load();
    });
    document.getElementById('release-save').addEventListener('click', async () => {
      const version = document.getElementById('release-version');
      if (!/^\d+(\.\d+)?$/.test(version.value.trim())) {
        version.classList.add('invalid');
        Console.toast('A release is a decimal number such as 1.3.', true);
        return;
      }
      version.classList.remove('invalid');
      const body = {
        storeType: Number(document.getElementById('release-store').value),
        version: version.value.trim(),
        reason: document.getElementById('release-reason').value,
      };
      // Say before saving whom the notice stops: only players who can update from a store page.
      const sure = await confirm('Announce release ' + body.version + ' for store type ' + body.storeType + '?',
        releaseReach(body.storeType), 'Announce');
      if (!sure) return;
      if (await change('/api/application/release', body)) load();
    });
    const newValue = document.getElementById('option-new-value');
    const newType = document.getElementById('option-new-type');
    const newName = document.getElementById('option-new-name');
    newName.addEventListener('input', () => {
      if (knownTypes[newName.value]) newType.value = knownTypes[newName.value];
    });
    document.getElementById('option-add').addEventListener('click', async () => {
      if (!/^[A-Za-z0-9_]{1,64}$/.test(newName.value)) {
        newName.classList.add('invalid');
        Console.toast('An option name is letters, digits and _.', true);
        return;
      }
      newName.classList.remove('invalid');
      await saveOption(newName.value, newType.value, newValue);
    });
    await load();
  });
})();
