'use strict';
// The live view: the game's requests per second, error answers and the p99 handling time over
// the last minute, drawn as a plot and refreshed every second.

(() => {
  const colours = { requests: '#2a8f84', errors: '#e46f55', p99: '#3b2a20', grid: '#eee4d8', text: '#7d6a5c' };

  // A round upper bound for an axis: 1, 2 or 5 times a power of ten.
  function niceMax(value) {
    if (value <= 0) return 1;
    const power = Math.pow(10, Math.floor(Math.log10(value)));
    for (const step of [1, 2, 5, 10]) if (value <= step * power) return step * power;
    return 10 * power;
  }

  function draw(canvas, live) {
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth;
    const height = canvas.clientHeight;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    const ctx = canvas.getContext('2d');
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    const left = 48, right = 56, top = 12, bottom = 28;
    const plotW = width - left - right;
    const plotH = height - top - bottom;
    const seconds = live.seconds;
    const maxRequests = niceMax(Math.max(...seconds.map((s) => s.requests)));
    const maxP99 = niceMax(Math.max(...seconds.map((s) => s.p99Ms)));
    ctx.font = '11px "DejaVu Sans", sans-serif';
    ctx.lineWidth = 1;
    for (let i = 0; i <= 4; i++) {
      const y = top + plotH - (plotH * i) / 4;
      ctx.strokeStyle = colours.grid;
      ctx.beginPath();
      ctx.moveTo(left, y + 0.5);
      ctx.lineTo(left + plotW, y + 0.5);
      ctx.stroke();
      ctx.fillStyle = colours.text;
      ctx.textAlign = 'right';
      ctx.fillText(String(Math.round((maxRequests * i) / 4 * 10) / 10), left - 8, y + 4);
      ctx.textAlign = 'left';
      ctx.fillText(String(Math.round((maxP99 * i) / 4 * 100) / 100) + ' ms', left + plotW + 8, y + 4);
    }
    const slot = plotW / seconds.length;
    seconds.forEach((s, i) => {
      const x = left + i * slot + 1;
      const h = (plotH * s.requests) / maxRequests;
      ctx.fillStyle = colours.requests;
      ctx.fillRect(x, top + plotH - h, Math.max(1, slot - 2), h);
      const e = (plotH * s.errors) / maxRequests;
      ctx.fillStyle = colours.errors;
      ctx.fillRect(x, top + plotH - e, Math.max(1, slot - 2), e);
    });
    ctx.strokeStyle = colours.p99;
    ctx.lineWidth = 2;
    ctx.beginPath();
    let started = false;
    seconds.forEach((s, i) => {
      if (!s.requests) return;
      const x = left + (i + 0.5) * slot;
      const y = top + plotH - (plotH * s.p99Ms) / maxP99;
      if (started) ctx.lineTo(x, y);
      else ctx.moveTo(x, y);
      started = true;
    });
    ctx.stroke();
    ctx.fillStyle = colours.p99;
    seconds.forEach((s, i) => {
      if (!s.requests) return;
      ctx.beginPath();
      ctx.arc(left + (i + 0.5) * slot, top + plotH - (plotH * s.p99Ms) / maxP99, 2.5, 0, 2 * Math.PI);
      ctx.fill();
    });
    ctx.fillStyle = colours.text;
    ctx.textAlign = 'center';
    for (let ago = 60; ago >= 0; ago -= 10) {
      const x = left + plotW - (plotW * ago) / 60;
      ctx.fillText(ago ? '-' + ago + ' s' : 'now', x, height - 8);
    }
  }

  function number(value, digits) {
    return value.toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: digits });
  }

  async function refresh() {
    try {
      const live = await Console.get('/api/live');
      document.getElementById('live-rps').textContent = number(live.requestsPerSecond, 1);
      document.getElementById('live-errors').textContent = String(live.errors);
      document.getElementById('live-p99').textContent = live.requests ? number(live.p99Ms, 2) + ' ms' : '–';
      draw(document.getElementById('live-plot'), live);
      document.body.dataset.ready = 'live';
    } catch (e) {
      Console.toast(e.message, true);
    }
  }

  Console.page('live', async () => {
    await refresh();
    setInterval(refresh, 1000);
  });
})();
