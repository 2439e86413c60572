// The workshop page: every setting of `tarnvale generate` as a control, the
// world made again from the same seed whenever one moves, drawn with the
// tool's palette and markers, with the tool's report beside it.
//
// The settings live in one object of long option names (without the dashes)
// to values, the same names the page's address and window.tarnvaleWorkshop
// use. The module (tarnvale-workshop.js/.wasm) reads that object with the
// command line's rules, makes the world and draws it.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);

  // Slider ends for settings whose full range is too wide for a slider; the
  // number field beside it still takes the whole range.
  const SLIDER_MAX = {
    width: 512, height: 512, 'city-count': 500, 'city-size': 500, 'mark-count': 100,
    'ctf-spawn-count': 64, 'koth-square-count': 400, 'city-quota': 40,
  };
  const GROUP_TITLES = {
    world: 'World', map: 'Map', cities: 'Cities', players: 'Players', special: 'Special modes',
    report: 'Report',
  };
  const PLAYER_COLOURS = [
    '#e6194b', '#ffe119', '#0082c8', '#f58230', '#911eb4', '#46f0f0', '#f032e6', '#d2f53c',
    '#fabed4', '#008080', '#dcbeff', '#aa6e28', '#fffac8', '#800000', '#aaffc3', '#000080',
  ];

  let mod = null;          // the module
  let table = [];          // the settings table: [{name, kind, min, max, default, group, help}]
  let byName = {};
  let settings = {};       // the current settings, every name present
  let world = null;        // {seed, width, height, scale} of the world shown
  let picture = null;      // off-screen canvas with the map at `pictureScale`
  let pictureScale = 1;
  let view = { zoom: 1, x: 0, y: 0, fitted: true };
  let lastSize = '';
  let timing = { make: 0, draw: 0 };
  let pending = null;      // a redraw asked for while one is queued
  let lastGood = null;     // the settings of the world shown
  let pointer = null;      // where the pointer is on the map's canvas, when it is
  const controls = {};     // name -> {update()}

  // ---- Settings ------------------------------------------------------------

  function defaults() {
    const out = {};
    for (const s of table) out[s.name] = s.default;
    return out;
  }

  function isDefault(name, value) {
    const d = byName[name].default;
    if (value === null || value === undefined || value === '') return d === null;
    return String(value) === String(d);
  }

  function randomSeed() {
    const a = new Uint32Array(1);
    crypto.getRandomValues(a);
    return a[0];
  }

  // Every name of the table, with `given` on top of the defaults.
  function complete(given) {
    const out = defaults();
    for (const [k, v] of Object.entries(given)) {
      if (!(k in byName)) throw new Error("unknown setting '" + k + "'");
      out[k] = Array.isArray(v) ? v.join(',') : v;
    }
    if (out.seed === null || out.seed === undefined || out.seed === '') out.seed = randomSeed();
    // The quotas give the number of players when it is not given, as on the
    // command line; the players control shows that number.
    const quotas = listOf(out.quotas);
    if (quotas.length && !('players' in given)) out.players = quotas.length;
    return out;
  }

  function toAddress() {
    const p = new URLSearchParams();
    p.set('seed', String(settings.seed));
    for (const s of table) {
      if (s.name === 'seed' || isDefault(s.name, settings[s.name])) continue;
      p.set(s.name, String(settings[s.name]));
    }
    return p.toString();
  }

  function fromAddress() {
    const given = {};
    for (const [k, v] of new URLSearchParams(location.search)) given[k] = v;
    return given;
  }

  function setAddress() {
    const url = location.pathname + '?' + toAddress();
    history.replaceState(null, '', url);
  }

  // ---- Players -------------------------------------------------------------

  function listOf(value) {
    if (value === null || value === undefined || value === '') return [];
    return String(value).split(',').filter((s) => s !== '').map(Number);
  }

  // The players the settings give, by the command line's rules.
  function playerRows() {
    const quotas = listOf(settings.quotas);
    const exclude = new Set(listOf(settings.exclude));
    const count = Number(settings.players);
    const rows = [];
    for (let i = 0; i < count; i++) {
      rows.push({ quota: quotas.length ? quotas[i] : Number(settings['city-quota']), excluded: exclude.has(i) });
    }
    return rows;
  }

  // After the number of players changes: the per-player lists follow it.
  function fitPlayerLists() {
    const count = Number(settings.players);
    const quotas = listOf(settings.quotas);
    if (quotas.length) {
      while (quotas.length < count) quotas.push(Number(settings['city-quota']));
      quotas.length = count;
      settings.quotas = count ? quotas.join(',') : null;
    }
    const exclude = listOf(settings.exclude).filter((e) => e < count);
    settings.exclude = exclude.length ? exclude.join(',') : null;
  }

  // ---- Controls ------------------------------------------------------------

  function changed() {
    setAddress();
    for (const c of Object.values(controls)) c.update();
    requestRedraw();
  }

  function numberField(s, max) {
    const n = document.createElement('input');
    n.type = 'number';
    n.min = s.min;
    n.max = max;
    n.step = 1;
    n.id = 'setting-' + s.name;
    return n;
  }

  function wholeControl(s, parent) {
    const div = document.createElement('div');
    div.className = 'control';
    div.title = s.help;
    const label = document.createElement('label');
    label.textContent = s.name;
    label.htmlFor = 'setting-' + s.name;
    const value = document.createElement('span');
    value.className = 'value';
    const n = numberField(s, s.max);
    const r = document.createElement('input');
    r.type = 'range';
    r.min = s.min;
    r.max = Math.min(s.max, SLIDER_MAX[s.name] || s.max);
    r.step = 1;
    r.id = 'slider-' + s.name;
    let random = null;
    let drawn = null;       // what the library drew for a random setting
    if (s.kind === 'percent') {
      const rl = document.createElement('label');
      rl.className = 'random';
      random = document.createElement('input');
      random.type = 'checkbox';
      random.id = 'random-' + s.name;
      rl.append(random, ' random');
      drawn = document.createElement('span');
      drawn.className = 'drawn';
      drawn.id = 'drawn-' + s.name;
      rl.append(drawn);
      value.append(n, rl);
    } else {
      value.append(n);
    }
    div.append(label, value, r);
    parent.append(div);

    const isRandom = () => random && settings[s.name] === 'random';
    const lastNumber = { value: s.kind === 'percent' && s.default !== 'random' ? s.default : s.min };
    const put = (v) => {
      settings[s.name] = v;
      if (s.name === 'players') fitPlayerLists();
      changed();
    };
    r.addEventListener('input', () => { lastNumber.value = Number(r.value); put(Number(r.value)); });
    n.addEventListener('change', () => {
      if (n.value === '' || !n.checkValidity()) { n.value = isRandom() ? '' : settings[s.name]; return; }
      lastNumber.value = Number(n.value);
      put(Number(n.value));
    });
    if (random) random.addEventListener('change', () => put(random.checked ? 'random' : lastNumber.value));
    controls[s.name] = {
      update() {
        const v = settings[s.name];
        if (random) {
          random.checked = isRandom();
          r.disabled = n.disabled = isRandom();
          if (!isRandom()) lastNumber.value = Number(v);
        }
        if (drawn) {
          const d = isRandom() && world && world.resolved ? world.resolved[s.name] : undefined;
          drawn.textContent = d === undefined ? '' : s.name === 'water-percent' ? ': land ' + d + ' %' : ': ' + d;
        }
        const shown = isRandom() ? lastNumber.value : Number(v);
        if (document.activeElement !== n) n.value = isRandom() ? '' : String(v);
        r.value = String(shown);
      },
    };
  }

  function flagControl(s, parent) {
    const div = document.createElement('div');
    div.className = 'control flag';
    div.title = s.help;
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.id = 'setting-' + s.name;
    const label = document.createElement('label');
    label.textContent = s.name;
    label.htmlFor = box.id;
    div.append(box, label);
    parent.append(div);
    box.addEventListener('change', () => { settings[s.name] = box.checked; changed(); });
    controls[s.name] = {
      update() { box.checked = settings[s.name] === true || settings[s.name] === 'true' || settings[s.name] === 1; },
    };
  }

  // Quotas and exclusions: one row per player.
  function playersTable(parent) {
    const t = document.createElement('table');
    t.id = 'players-table';
    parent.append(t);
    const same = document.createElement('button');
    same.textContent = 'same quota for all';
    same.title = 'every player gets city-quota';
    same.addEventListener('click', () => { settings.quotas = null; changed(); });
    parent.append(same);
    controls['quotas'] = {
      update() {
        const rows = playerRows();
        if (t.rows.length === rows.length + 1 && t.dataset.quotas === String(settings.quotas) &&
            t.dataset.exclude === String(settings.exclude) && t.dataset.quota === String(settings['city-quota'])) return;
        t.dataset.quotas = String(settings.quotas);
        t.dataset.exclude = String(settings.exclude);
        t.dataset.quota = String(settings['city-quota']);
        t.replaceChildren();
        const head = t.insertRow();
        for (const h of ['player', 'quota', 'excluded']) {
          const th = document.createElement('th');
          th.textContent = h;
          head.append(th);
        }
        rows.forEach((row, i) => {
          const tr = t.insertRow();
          const name = tr.insertCell();
          const sw = document.createElement('span');
          sw.className = 'swatch';
          sw.style.background = PLAYER_COLOURS[i % PLAYER_COLOURS.length];
          name.append(sw, String(i));
          const q = document.createElement('input');
          q.type = 'number';
          q.min = 0;
          q.max = byName.quotas.max;
          q.value = row.quota;
          q.id = 'quota-' + i;
          q.addEventListener('change', () => {
            if (q.value === '' || !q.checkValidity()) { q.value = row.quota; return; }
            const quotas = playerRows().map((r) => r.quota);
            quotas[i] = Number(q.value);
            settings.quotas = quotas.join(',');
            changed();
          });
          tr.insertCell().append(q);
          const x = document.createElement('input');
          x.type = 'checkbox';
          x.checked = row.excluded;
          x.id = 'exclude-' + i;
          x.addEventListener('change', () => {
            const ex = new Set(listOf(settings.exclude));
            if (x.checked) ex.add(i); else ex.delete(i);
            const list = [...ex].sort((a, b) => a - b);
            settings.exclude = list.length ? list.join(',') : null;
            changed();
          });
          tr.insertCell().append(x);
        });
      },
    };
    controls['exclude'] = { update() {} };
  }

  function buildControls() {
    const root = $('controls');
    let group = null;
    let box = null;
    for (const s of table) {
      if (s.name === 'seed') continue;
      if (s.group !== group) {
        group = s.group;
        const h = document.createElement('h2');
        h.textContent = GROUP_TITLES[group] || group;
        box = document.createElement('div');
        root.append(h, box);
      }
      if (s.kind === 'flag') flagControl(s, box);
      else if (s.kind === 'list') { if (s.name === 'quotas') playersTable(box); }
      else wholeControl(s, box);
    }
    const seed = $('seed');
    seed.addEventListener('change', () => {
      if (seed.value === '' || !seed.checkValidity()) { seed.value = settings.seed; return; }
      settings.seed = Number(seed.value);
      changed();
    });
    controls.seed = { update() { if (document.activeElement !== seed) seed.value = String(settings.seed); } };
    $('reroll').addEventListener('click', () => { settings.seed = randomSeed(); changed(); });
    $('defaults').addEventListener('click', () => {
      settings = Object.assign(defaults(), { seed: settings.seed });
      changed();
    });
  }

  // ---- Making and drawing --------------------------------------------------

  function status(text, isError) {
    const s = $('status');
    s.textContent = text;
    s.classList.toggle('error', !!isError);
  }

  // Pixels per square of the picture on screen: about 1024 pixels across.
  function screenScale(w, h) {
    return Math.max(1, Math.min(16, Math.floor(1024 / Math.max(w, h))));
  }

  function imageFrom(ptr, scaleNote) {
    const w = mod._workshop_picture_width(), h = mod._workshop_picture_height();
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const bytes = new Uint8ClampedArray(mod.HEAPU8.buffer, ptr, w * h * 4);
    c.getContext('2d').putImageData(new ImageData(bytes, w, h), 0, 0);
    c.dataset.scale = scaleNote;
    return c;
  }

  // Makes the world of the current settings and draws it; throws an Error
  // with the module's message when the settings are refused.
  function makeAndDraw() {
    const t0 = performance.now();
    const given = {};
    for (const s of table) if (!isDefault(s.name, settings[s.name]) || s.name === 'seed') given[s.name] = settings[s.name];
    const answer = JSON.parse(mod.ccall('workshop_make', 'string', ['string', 'number'],
                                        [JSON.stringify(given), 0]));
    if (answer.error) throw new Error(answer.error);
    const t1 = performance.now();
    world = answer;
    for (const name of Object.keys(world.resolved)) if (controls[name]) controls[name].update();
    pictureScale = screenScale(world.width, world.height);
    picture = imageFrom(mod._workshop_draw(pictureScale, 0), pictureScale);
    const size = world.width + 'x' + world.height;
    if (size !== lastSize || view.fitted) fitView();
    lastSize = size;
    paint();
    showReport();
    const t2 = performance.now();
    timing = { make: t1 - t0, draw: t2 - t1 };
    status('world ' + world.width + ' x ' + world.height + ', seed ' + world.seed + ', fairness ' +
           world.fairness + ': made in ' + timing.make.toFixed(1) + ' ms, drawn in ' + timing.draw.toFixed(1) + ' ms');
    if (pointer) $('square-info').textContent = describeSquare(squareAt(...pointer));
  }

  function showReport() {
    const r = JSON.parse(mod.ccall('workshop_report', 'string', [], []));
    $('report').textContent = r.text;
    const parts = Object.entries(r.report.fairnessParts || {}).map(([k, v]) => k + ' ' + v).join(', ');
    $('fairness').textContent = 'fairness ' + r.report.fairness + ' of 100' + (parts ? ' (' + parts + ')' : '');
    const list = $('warnings');
    list.replaceChildren();
    for (const w of r.report.warnings || []) {
      const li = document.createElement('li');
      li.textContent = typeof w === 'string' ? w : JSON.stringify(w);
      list.append(li);
    }
  }

  // ---- Find fair seeds -----------------------------------------------------

  const CHUNK = 8;        // seeds handed to a worker at a time
  let workers = null;     // [{worker, ready: Promise}]
  let search = null;      // the search running: {next, end, scores, busy, ...}

  function startWorkers() {
    if (workers) return workers;
    const n = Math.max(1, navigator.hardwareConcurrency || 4);
    workers = [];
    for (let i = 0; i < n; i++) {
      const worker = new Worker('search-worker.js');
      const ready = new Promise((res) => {
        worker.onmessage = (e) => { if (e.data.ready) res(); };
      });
      workers.push({ worker, ready });
    }
    return workers;
  }

  function stopWorkers() {
    if (!workers) return;
    for (const w of workers) w.worker.terminate();
    workers = null;
  }

  // The fairest first, ties to the lower seed.
  function ranked(found, best) {
    return found.slice().sort((a, b) => b.tenths - a.tenths || a.seed - b.seed).slice(0, best);
  }

  function showSearch() {
    if (!search) return;
    const list = $('search-results');
    list.replaceChildren();
    for (const r of ranked(search.found, search.best)) {
      const li = document.createElement('li');
      li.textContent = 'seed ' + r.seed + ': fairness ' + (r.tenths / 10).toFixed(1);
      li.dataset.seed = r.seed;
      li.title = 'show this world';
      li.addEventListener('click', () => { settings.seed = r.seed; changed(); });
      list.append(li);
    }
    const done = search.found.length, total = search.end - search.first;
    $('search-progress').textContent = done + ' of ' + total + ' seeds' +
      (search.finished ? ' in ' + ((performance.now() - search.started) / 1000).toFixed(1) + ' s' : '') +
      (search.error ? ': ' + search.error : '');
  }

  function finishSearch(error) {
    if (!search || search.finished) return;
    search.finished = true;
    search.error = error || null;
    $('search-start').disabled = false;
    $('search-stop').disabled = true;
    showSearch();
    if (error) { stopWorkers(); search.reject(new Error(error)); } else search.resolve(ranked(search.found, search.best));
  }

  // Searches `count` seeds from `first` with the current settings in the
  // workers; resolves with the `best` fairest [{seed, fairness}].
  function findFairSeeds(first, count, best) {
    if (search && !search.finished) stopSearch();
    const given = {};
    for (const s of table) if (s.name !== 'seed' && !isDefault(s.name, settings[s.name])) given[s.name] = settings[s.name];
    const end = Math.min(first + count, 4294967296);
    let resolve, reject;
    const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
    search = { first, next: first, end, best, found: [], busy: 0, finished: false, started: performance.now(),
               resolve, reject, given };
    const mine = search;
    $('search-start').disabled = true;
    $('search-stop').disabled = false;
    $('search-results').replaceChildren();
    let shown = 0;
    const feed = (w) => {
      if (mine !== search || mine.finished) return;
      if (mine.next >= mine.end) {
        if (mine.busy === 0) finishSearch();
        return;
      }
      const n = Math.min(CHUNK, mine.end - mine.next);
      w.worker.postMessage({ settings: mine.given, first: mine.next, count: n });
      mine.next += n;
      mine.busy++;
    };
    for (const w of startWorkers()) {
      w.ready.then(() => {
        w.worker.onmessage = (e) => {
          if (mine !== search || mine.finished) return;
          mine.busy--;
          if (e.data.error) { finishSearch(e.data.error); return; }
          e.data.scores.forEach((tenths, i) => mine.found.push({ seed: e.data.first + i, tenths }));
          const now = performance.now();
          if (now - shown > 150) { shown = now; showSearch(); }
          feed(w);
        };
        feed(w);
      });
    }
    return promise.then((list) => list.map((r) => ({ seed: r.seed, fairness: r.tenths / 10 })));
  }

  function stopSearch() {
    if (!search || search.finished) return;
    stopWorkers();  // drops the chunks in flight; the next search starts fresh workers
    finishSearch('stopped');
  }

  function setupSearch() {
    $('search-start').addEventListener('click', () => {
      const first = Number($('search-from').value), count = Number($('search-count').value);
      const best = Number($('search-best').value);
      if (!$('search-from').checkValidity() || !$('search-count').checkValidity() || !$('search-best').checkValidity()) {
        status('find fair seeds: from 0..4294967295, 1..1000000 seeds, the best 1..100', true);
        return;
      }
      findFairSeeds(first, count, best).catch(() => {});
    });
    $('search-stop').addEventListener('click', stopSearch);
  }

  function requestRedraw() {
    if (pending) return pending.promise;
    let resolve, reject;
    const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
    pending = { promise };
    requestAnimationFrame(() => {
      pending = null;
      try {
        makeAndDraw();
        lastGood = Object.assign({}, settings);
        resolve();
      } catch (e) {
        // The world shown stays, and so do the settings that made it.
        if (lastGood) {
          settings = Object.assign({}, lastGood);
          setAddress();
          for (const c of Object.values(controls)) c.update();
        }
        status(e.message, true);
        reject(e);
      }
    });
    promise.catch(() => {});
    return promise;
  }

  // ---- The view: zoom and pan ----------------------------------------------

  const canvas = $('map');

  function fitCanvas() {
    const r = canvas.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }

  function fitView() {
    if (!picture) return;
    fitCanvas();
    const zoom = Math.min(canvas.width / picture.width, canvas.height / picture.height);
    view = {
      zoom, fitted: true,
      x: (canvas.width - picture.width * zoom) / 2,
      y: (canvas.height - picture.height * zoom) / 2,
    };
  }

  function paint() {
    fitCanvas();
    const ctx = canvas.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.fillStyle = '#282828';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    if (!picture) return;
    ctx.imageSmoothingEnabled = view.zoom < 1;
    ctx.drawImage(picture, view.x, view.y, picture.width * view.zoom, picture.height * view.zoom);
  }

  function zoomAt(px, py, factor) {
    const zoom = Math.max(0.05, Math.min(64, view.zoom * factor));
    const k = zoom / view.zoom;
    view = { zoom, fitted: false, x: px - (px - view.x) * k, y: py - (py - view.y) * k };
    paint();
  }

  function canvasPoint(e) {
    const r = canvas.getBoundingClientRect();
    const dpr = canvas.width / Math.max(1, r.width);
    return [(e.clientX - r.left) * dpr, (e.clientY - r.top) * dpr];
  }

  function squareAt(px, py) {
    if (!world) return null;
    const x = Math.floor((px - view.x) / view.zoom / pictureScale);
    const y = Math.floor((py - view.y) / view.zoom / pictureScale);
    if (x < 0 || y < 0 || x >= world.width || y >= world.height) return null;
    return [x, y];
  }

  function describeSquare(sq) {
    if (!sq) return 'point at a square to see what stands on it';
    const s = JSON.parse(mod.ccall('workshop_square', 'string', ['number', 'number'], sq));
    if (s.error) return s.error;
    let text = '(' + s.x + ', ' + s.y + ')  code ' + s.code + (s.terrain ? ' ' + s.terrain : '');
    text += s.landMass ? '  ·  land mass ' + s.landMass.number + ' (' + s.landMass.squares + ' squares)'
                       : '  ·  no land mass';
    if (s.city) {
      const owner = s.city.owner >= 0 ? 'player ' + s.city.owner : 'no owner';
      text += '  ·  city ' + s.city.index + (s.city.type ? ' (' + s.city.type + ')' : '') + ', ' + owner +
              ', size ' + s.city.size + (s.city.firstCity ? ', first city' : '') + (s.city.marked ? ', marked' : '');
    }
    return text;
  }

  function setupView() {
    let drag = null;
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      const [px, py] = canvasPoint(e);
      zoomAt(px, py, Math.pow(1.0015, -e.deltaY));
    }, { passive: false });
    canvas.addEventListener('pointerdown', (e) => {
      drag = { x: e.clientX, y: e.clientY, vx: view.x, vy: view.y };
      canvas.setPointerCapture(e.pointerId);
      canvas.classList.add('dragging');
    });
    canvas.addEventListener('pointermove', (e) => {
      if (drag) {
        const dpr = canvas.width / Math.max(1, canvas.getBoundingClientRect().width);
        view.x = drag.vx + (e.clientX - drag.x) * dpr;
        view.y = drag.vy + (e.clientY - drag.y) * dpr;
        view.fitted = false;
        paint();
      }
      pointer = canvasPoint(e);
      $('square-info').textContent = describeSquare(squareAt(...pointer));
    });
    canvas.addEventListener('pointerleave', () => { pointer = null; });
    const endDrag = () => { drag = null; canvas.classList.remove('dragging'); };
    canvas.addEventListener('pointerup', endDrag);
    canvas.addEventListener('pointercancel', endDrag);
    canvas.addEventListener('dblclick', () => { fitView(); paint(); });
    const centre = () => [canvas.width / 2, canvas.height / 2];
    $('zoom-in').addEventListener('click', () => zoomAt(...centre(), 1.5));
    $('zoom-out').addEventListener('click', () => zoomAt(...centre(), 1 / 1.5));
    $('zoom-fit').addEventListener('click', () => { fitView(); paint(); });
    window.addEventListener('resize', () => { if (view.fitted) fitView(); paint(); });
  }

  // ---- Downloads -----------------------------------------------------------

  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  function worldFile() { return mod.ccall('workshop_world_file', 'string', [], []); }

  // The tool's picture of the world shown (its scale, margin and legend) as PNG.
  function pictureBlob() {
    const whole = imageFrom(mod._workshop_draw(world.scale, 1), world.scale);
    return new Promise((res) => whole.toBlob(res, 'image/png'));
  }

  function setupDownloads() {
    $('download-world').addEventListener('click', () => {
      download('tarnvale-world-' + world.seed + '.json', new Blob([worldFile()], { type: 'application/json' }));
    });
    $('download-picture').addEventListener('click', () => {
      pictureBlob().then((blob) => download('tarnvale-world-' + world.seed + '.png', blob));
    });
    $('copy-link').addEventListener('click', () => {
      const url = location.href;
      if (navigator.clipboard) navigator.clipboard.writeText(url).then(() => status('link copied: ' + url), () => {});
    });
  }

  // ---- Start ---------------------------------------------------------------

  const api = {
    // Every setting from `options` (long option names, the rest at their
    // defaults, a missing seed drawn at random); resolves when the world is
    // made and drawn, rejects with the setting's message when refused.
    set(options) {
      let next;
      try {
        next = complete(options || {});
      } catch (e) {
        status(e.message, true);
        return Promise.reject(e);
      }
      settings = next;
      setAddress();
      for (const c of Object.values(controls)) c.update();
      return requestRedraw();
    },
    worldFile,
    picture: pictureBlob,
    settings: () => Object.assign({}, settings),
    report: () => JSON.parse(mod.ccall('workshop_report', 'string', [], [])).report,
    // Find fair seeds: `count` seeds from `from` with the current settings;
    // resolves with the `best` fairest, [{seed, fairness}], fairest first.
    search({ from, count, best = 10 }) {
      $('search-from').value = from;
      $('search-count').value = count;
      $('search-best').value = best;
      return findFairSeeds(from, count, best);
    },
    timing: () => Object.assign({}, timing),
    address: () => location.href,
    // Where the centre of square (x, y) is on the map's canvas, in CSS
    // pixels from its top-left corner.
    squareCentre(x, y) {
      const dpr = canvas.width / Math.max(1, canvas.getBoundingClientRect().width);
      return [(view.x + (x + 0.5) * pictureScale * view.zoom) / dpr,
              (view.y + (y + 0.5) * pictureScale * view.zoom) / dpr];
    },
  };

  let readyResolve;
  api.ready = new Promise((res) => { readyResolve = res; });
  window.tarnvaleWorkshop = api;

  TarnvaleWorkshop().then((m) => {
    mod = m;
    table = JSON.parse(mod.ccall('workshop_settings', 'string', [], []));
    byName = Object.fromEntries(table.map((s) => [s.name, s]));
    buildControls();
    setupView();
    setupDownloads();
    setupSearch();
    let given = {};
    try {
      given = fromAddress();
      settings = complete(given);
    } catch (e) {
      settings = complete({});
      status(e.message, true);
    }
    setAddress();
    for (const c of Object.values(controls)) c.update();
    requestRedraw().then(readyResolve, readyResolve);
  }, (e) => {
    status('the workshop could not start (' + (e && e.message || e) + '); open the page through a web ' +
           'server, e.g. bash scripts/run-workshop.sh', true);
  });
})();
