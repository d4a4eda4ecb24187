'use strict';
// Shared by every page of the console: calls to the console's JSON interface (changes carry the
// session's CSRF token), building elements from data (never from markup), notices, confirmation
// and picture previews.

const Console = (() => {
  let csrf = '';
  let storeType = 1;
  const pages = {};

  async function call(method, path, body) {
    const init = { method, headers: {}, credentials: 'same-origin' };
    if (method === 'POST') {
      init.headers['Content-Type'] = 'application/json';
      init.headers['X-CSRF-Token'] = csrf;
      init.body = JSON.stringify(body || {});
    }
    const res = await fetch(path, init);
    if (res.status === 401) {
      location.href = '/signin';
      throw new Error('Not signed in.');
    }
    const data = await res.json().catch(() => ({}));
    if (!res.ok) throw new Error(data.error || 'The console answered ' + res.status + '.');
    return data;
  }

  // el('td', {class: 'num'}, 'text', otherElement): an element with attributes and children;
  // strings become text nodes.
  function el(tag, attrs, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attrs || {})) {
      if (value === false || value === null || value === undefined) continue;
      if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, value === true ? '' : value);
    }
    for (const child of children.flat()) {
      if (child === null || child === undefined || child === false) continue;
      node.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
    return node;
  }

  function clear(node, ...children) {
    node.replaceChildren(...children.flat().filter((c) => c));
  }

  function toast(text, isError) {
    const note = el('div', { class: isError ? 'error' : '' }, text);
    document.getElementById('toast').append(note);
    setTimeout(() => note.remove(), isError ? 7000 : 3500);
  }

  function confirm(title, text, yesLabel) {
    const dialog = document.getElementById('confirm');
    document.getElementById('confirm-title').textContent = title;
    document.getElementById('confirm-text').textContent = text;
    document.getElementById('confirm-yes').textContent = yesLabel || 'Confirm';
    dialog.returnValue = '';
    dialog.showModal();
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(dialog.returnValue === 'yes'), { once: true });
    });
  }

  // Runs a change and reports its outcome; resolves to the answer or null on failure.
  async function change(path, body, done) {
    try {
      const answer = await call('POST', path, body);
      toast(done || answer.summary || 'Saved.');
      return answer;
    } catch (e) {
      toast(e.message, true);
      return null;
    }
  }

  function time(seconds) {
    return new Date(seconds * 1000).toISOString().replace('T', ' ').slice(0, 19);
  }

  // A picture as the game draws it: a file, or a frame cut from its sheet.
  const sheets = {};
  function picture(p, size) {
    if (!p) return null;
    if (!p.frame) return el('img', { src: p.url, alt: p.name, title: p.name });
    // Frame sizes are as shown; a rotated frame lies in its sheet turned a quarter clockwise.
    const canvas = el('canvas', { title: p.name });
    const scale = Math.min(1, size / Math.max(p.width, p.height));
    canvas.width = Math.max(1, Math.round(p.width * scale));
    canvas.height = Math.max(1, Math.round(p.height * scale));
    let image = sheets[p.url];
    if (!image) {
      image = sheets[p.url] = new Image();
      image.src = p.url;
    }
    const draw = () => {
      const ctx = canvas.getContext('2d');
      ctx.scale(scale, scale);
      if (!p.rotated) {
        ctx.drawImage(image, p.x, p.y, p.width, p.height, 0, 0, p.width, p.height);
      } else {
        ctx.translate(0, p.height);
        ctx.rotate(-Math.PI / 2);
        ctx.drawImage(image, p.x, p.y, p.height, p.width, 0, 0, p.height, p.width);
      }
    };
    if (image.complete && image.naturalWidth) draw();
    else image.addEventListener('load', draw, { once: true });
    return canvas;
  }

  // A record as indented JSON, with lists of numbers kept on one line.
  function pretty(value) {
    return JSON.stringify(value, null, 2).replace(/\[\s+(-?\d+(?:,\s+-?\d+)*)\s+\]/g,
      (all, numbers) => '[' + numbers.split(/,\s+/).join(', ') + ']');
  }

  function page(name, start) {
    pages[name] = start;
  }

  async function boot() {
    const name = location.pathname.replace(/^\//, '') || 'application';
    for (const link of document.querySelectorAll('header nav a')) {
      if (link.getAttribute('href') === '/' + name) link.classList.add('current');
    }
    const section = document.querySelector('section[data-page="' + name + '"]');
    if (section) section.classList.add('shown');
    document.getElementById('signout').addEventListener('click', async () => {
      try {
        await call('POST', '/api/signout', {});
      } finally {
        location.href = '/signin';
      }
    });
    try {
      const session = await call('GET', '/api/session');
      csrf = session.csrf;
      storeType = session.storeType;
      document.getElementById('operator-name').textContent = session.operator;
      document.body.dataset.ready = 'session';
    } catch (e) {
      return;
    }
    if (pages[name]) await pages[name]();
  }

  document.addEventListener('DOMContentLoaded', boot);

  return {
    get: (path) => call('GET', path),
    post: (path, body) => call('POST', path, body),
    change, el, clear, toast, confirm, time, picture, page, pretty,
    storeType: () => storeType,
  };
})();
