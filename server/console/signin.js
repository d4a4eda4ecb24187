'use strict';
// The sign-in form: name and password to /api/signin; the session comes back as a cookie.

document.addEventListener('DOMContentLoaded', () => {
  const form = document.getElementById('signin-form');
  const error = document.getElementById('signin-error');
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    error.className = 'notice';
    const button = document.getElementById('signin-button');
    button.disabled = true;
    try {
      const res = await fetch('/api/signin', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        credentials: 'same-origin',
        body: JSON.stringify({
          name: document.getElementById('signin-name').value,
          password: document.getElementById('signin-password').value,
        }),
      });
      if (res.ok) {
        location.href = '/application';
        return;
      }
      const data = await res.json().catch(() => ({}));
      error.textContent = data.error || 'Sign-in failed (' + res.status + ').';
      error.className = 'notice error';
      error.dataset.status = String(res.status);
      document.getElementById('signin-password').value = '';
    } finally {
      button.disabled = false;
    }
  });
});
