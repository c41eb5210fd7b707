// Interactive line figures in SVG: values on hover and from the keyboard, zoom by dragging a box
// (or + and -), a cursor shared by the figures of one group, and beside each figure the same
// values as a table for a screen reader. No library: the page loads nothing from elsewhere.

const kNs = 'http://www.w3.org/2000/svg';
const kColours = ['#1f5fa8', '#c2410c', '#15803d', '#7e22ce', '#b91c1c', '#0e7490', '#a16207'];
const groups = new Map();

function el(name, attributes = {}, parent = null) {
  const e = document.createElementNS(kNs, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

export function formatValue(v) {
  if (!Number.isFinite(v)) return String(v);
  const a = Math.abs(v);
  const shown = Number(v.toPrecision(6));
  return a !== 0 && (a < 1e-3 || a >= 1e5) ? shown.toExponential() : String(shown);
}

function ticks(lo, hi, log) {
  if (log) {
    const out = [];
    for (let e = Math.floor(Math.log10(lo)); e <= Math.ceil(Math.log10(hi)); ++e) {
      const t = 10 ** e;
      if (t >= lo * 0.999 && t <= hi * 1.001) out.push(t);
    }
    return out.length >= 2 ? out : [lo, hi];
  }
  const step0 = (hi - lo) / 5;
  const p = 10 ** Math.floor(Math.log10(step0 || 1));
  const step = [1, 2, 5, 10].map((m) => m * p).find((s) => s >= step0) || p;
  const out = [];
  for (let t = Math.ceil(lo / step) * step; t <= hi + step * 1e-9; t += step) out.push(t);
  return out;
}

// A figure of `series` ([{name, x, y}]) in `container`: options {title, xLabel, yLabel, xLog,
// yLog, group (figures of one group share the cursor by x), caption}.
export class Figure {
  constructor(container, series, options) {
    this.series = series.map((s) => ({...s, points: s.x.map((x, k) => [x, s.y[k]]).filter(
      ([x, y]) => Number.isFinite(x) && Number.isFinite(y) &&
        (!options.xLog || x > 0) && (!options.yLog || y > 0))}));
    this.o = options;
    this.width = 640;
    this.height = 360;
    this.margin = {l: 70, r: 16, t: 28, b: 46};
    this.root = document.createElement('figure');
    this.root.className = 'figure';
    container.appendChild(this.root);
    this.svg = el('svg', {viewBox: `0 0 ${this.width} ${this.height}`, role: 'img',
      tabindex: '0', 'aria-label': `${options.title}: figure; arrow keys read the values, + and - zoom, 0 resets; the same values are in the table below`});
    this.root.appendChild(this.svg);
    this.readout = document.createElement('p');
    this.readout.className = 'readout';
    this.readout.setAttribute('aria-live', 'polite');
    this.root.appendChild(this.readout);
    this.full = this.extent();
    this.view = {...this.full};
    this.cursor = null;
    this.table();
    this.draw();
    this.listen();
    if (options.group) {
      if (!groups.has(options.group)) groups.set(options.group, new Set());
      groups.get(options.group).add(this);
    }
  }

  extent() {
    let x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity;
    for (const s of this.series) {
      for (const [x, y] of s.points) {
        x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
      }
    }
    if (!(x0 < x1)) { x0 = (x0 || 0) - 1; x1 = (x1 || 0) + 1; }
    if (!(y0 < y1)) { y0 = (y0 || 0) - 1; y1 = (y1 || 0) + 1; }
    if (!this.o.yLog) {
      const pad = (y1 - y0) * 0.05;
      y0 -= pad; y1 += pad;
    }
    return {x0, x1, y0, y1};
  }

  sx(x) {
    const {x0, x1} = this.view, w = this.width - this.margin.l - this.margin.r;
    const f = this.o.xLog ? Math.log(x / x0) / Math.log(x1 / x0) : (x - x0) / (x1 - x0);
    return this.margin.l + f * w;
  }

  sy(y) {
    const {y0, y1} = this.view, h = this.height - this.margin.t - this.margin.b;
    const f = this.o.yLog ? Math.log(y / y0) / Math.log(y1 / y0) : (y - y0) / (y1 - y0);
    return this.height - this.margin.b - f * h;
  }

  invx(px) {
    const {x0, x1} = this.view, w = this.width - this.margin.l - this.margin.r;
    const f = (px - this.margin.l) / w;
    return this.o.xLog ? x0 * (x1 / x0) ** f : x0 + f * (x1 - x0);
  }

  invy(py) {
    const {y0, y1} = this.view, h = this.height - this.margin.t - this.margin.b;
    const f = (this.height - this.margin.b - py) / h;
    return this.o.yLog ? y0 * (y1 / y0) ** f : y0 + f * (y1 - y0);
  }

  draw() {
    this.svg.replaceChildren();
    const {l, r, t, b} = this.margin, W = this.width, H = this.height;
    el('rect', {x: 0, y: 0, width: W, height: H, fill: '#fff'}, this.svg);
    el('text', {x: l, y: 18, class: 'title'}, this.svg).textContent = this.o.title;
    const clip = 'clip' + Math.random().toString(36).slice(2);
    const defs = el('defs', {}, this.svg);
    el('rect', {x: l, y: t, width: W - l - r, height: H - t - b}, el('clipPath', {id: clip}, defs));
    for (const tx of ticks(this.view.x0, this.view.x1, this.o.xLog)) {
      const x = this.sx(tx);
      el('line', {x1: x, x2: x, y1: t, y2: H - b, class: 'grid'}, this.svg);
      el('text', {x, y: H - b + 16, 'text-anchor': 'middle', class: 'tick'}, this.svg).textContent = formatValue(tx);
    }
    for (const ty of ticks(this.view.y0, this.view.y1, this.o.yLog)) {
      const y = this.sy(ty);
      el('line', {x1: l, x2: W - r, y1: y, y2: y, class: 'grid'}, this.svg);
      el('text', {x: l - 6, y: y + 4, 'text-anchor': 'end', class: 'tick'}, this.svg).textContent = formatValue(ty);
    }
    el('rect', {x: l, y: t, width: W - l - r, height: H - t - b, class: 'frame'}, this.svg);
    el('text', {x: (l + W - r) / 2, y: H - 8, 'text-anchor': 'middle', class: 'label'}, this.svg).textContent = this.o.xLabel;
    el('text', {x: 14, y: (t + H - b) / 2, 'text-anchor': 'middle', class: 'label',
      transform: `rotate(-90 14 ${(t + H - b) / 2})`}, this.svg).textContent = this.o.yLabel;
    const plot = el('g', {'clip-path': `url(#${clip})`}, this.svg);
    this.series.forEach((s, k) => {
      const stride = Math.max(1, Math.floor(s.points.length / 4000));
      let d = '';
      for (let i = 0; i < s.points.length; i += stride) {
        const [x, y] = s.points[i];
        d += (d ? 'L' : 'M') + this.sx(x).toFixed(2) + ',' + this.sy(y).toFixed(2);
      }
      el('path', {d, fill: 'none', stroke: kColours[k % kColours.length], 'stroke-width': 1.6}, plot);
      const ly = t + 14 + 14 * k;
      el('line', {x1: W - r - 150, x2: W - r - 130, y1: ly - 4, y2: ly - 4,
        stroke: kColours[k % kColours.length], 'stroke-width': 2}, this.svg);
      el('text', {x: W - r - 126, y: ly, class: 'legend'}, this.svg).textContent = s.name;
    });
    this.cursorLayer = el('g', {}, this.svg);
    this.box = el('rect', {class: 'zoombox', visibility: 'hidden'}, this.svg);
    this.showCursor(this.cursor, false);
  }

  // The point of each series nearest to x.
  nearest(x) {
    return this.series.map((s) => {
      let best = null, distance = Infinity;
      for (const p of s.points) {
        const d = this.o.xLog ? Math.abs(Math.log(p[0] / x)) : Math.abs(p[0] - x);
        if (d < distance) { distance = d; best = p; }
      }
      return best;
    });
  }

  showCursor(x, broadcast) {
    this.cursor = x;
    this.cursorLayer.replaceChildren();
    if (x === null || x === undefined) return;
    const points = this.nearest(x);
    const first = points.find((p) => p);
    if (!first) return;
    const px = this.sx(first[0]);
    el('line', {x1: px, x2: px, y1: this.margin.t, y2: this.height - this.margin.b, class: 'cursor'}, this.cursorLayer);
    const parts = [];
    points.forEach((p, k) => {
      if (!p) return;
      el('circle', {cx: this.sx(p[0]), cy: this.sy(p[1]), r: 3.5,
        fill: kColours[k % kColours.length]}, this.cursorLayer);
      parts.push(`${this.series[k].name}: ${formatValue(p[1])}`);
    });
    this.readout.textContent = `${this.o.xLabel} ${formatValue(first[0])}: ${parts.join('; ')}`;
    if (broadcast && this.o.group) {
      for (const other of groups.get(this.o.group) || []) {
        if (other !== this && other.root.isConnected) other.showCursor(x, false);
      }
    }
  }

  listen() {
    const toSvg = (event) => {
      const rect = this.svg.getBoundingClientRect();
      return [(event.clientX - rect.left) * this.width / rect.width,
        (event.clientY - rect.top) * this.height / rect.height];
    };
    let drag = null;
    this.svg.addEventListener('pointermove', (event) => {
      const [px, py] = toSvg(event);
      if (drag) {
        const x = Math.min(drag[0], px), y = Math.min(drag[1], py);
        Object.entries({x, y, width: Math.abs(px - drag[0]), height: Math.abs(py - drag[1])})
          .forEach(([k, v]) => this.box.setAttribute(k, v));
        this.box.setAttribute('visibility', 'visible');
      }
      if (px >= this.margin.l && px <= this.width - this.margin.r) this.showCursor(this.invx(px), true);
    });
    this.svg.addEventListener('pointerdown', (event) => {
      drag = toSvg(event);
      this.svg.setPointerCapture(event.pointerId);
    });
    this.svg.addEventListener('pointerup', (event) => {
      const [px, py] = toSvg(event);
      this.box.setAttribute('visibility', 'hidden');
      if (drag && Math.abs(px - drag[0]) > 8 && Math.abs(py - drag[1]) > 8) {
        const xs = [this.invx(drag[0]), this.invx(px)].sort((a, b) => a - b);
        const ys = [this.invy(drag[1]), this.invy(py)].sort((a, b) => a - b);
        this.view = {x0: xs[0], x1: xs[1], y0: ys[0], y1: ys[1]};
        this.draw();
      }
      drag = null;
    });
    this.svg.addEventListener('dblclick', () => this.reset());
    this.svg.addEventListener('keydown', (event) => {
      const xs = this.series[0] ? this.series[0].points.map((p) => p[0]) : [];
      if (!xs.length) return;
      let k = this.cursor === null ? -1 : xs.findIndex((x) => x >= this.cursor * (1 - 1e-12));
      const step = event.shiftKey ? Math.max(1, Math.floor(xs.length / 20)) : 1;
      if (event.key === 'ArrowRight') k = Math.min(xs.length - 1, k + step);
      else if (event.key === 'ArrowLeft') k = Math.max(0, (k < 0 ? xs.length : k) - step);
      else if (event.key === 'Home') k = 0;
      else if (event.key === 'End') k = xs.length - 1;
      else if (event.key === '+' || event.key === '=') return this.zoom(0.5), event.preventDefault();
      else if (event.key === '-') return this.zoom(2), event.preventDefault();
      else if (event.key === '0') return this.reset(), event.preventDefault();
      else return;
      event.preventDefault();
      this.showCursor(xs[k], true);
    });
  }

  zoom(factor) {
    const c = this.cursor ?? (this.o.xLog ? Math.sqrt(this.view.x0 * this.view.x1) : (this.view.x0 + this.view.x1) / 2);
    if (this.o.xLog) {
      this.view.x0 = c * (this.view.x0 / c) ** factor;
      this.view.x1 = c * (this.view.x1 / c) ** factor;
    } else {
      this.view.x0 = c + (this.view.x0 - c) * factor;
      this.view.x1 = c + (this.view.x1 - c) * factor;
    }
    this.draw();
  }

  reset() {
    this.view = {...this.full};
    this.draw();
  }

  table() {
    const details = document.createElement('details');
    details.className = 'values';
    const summary = document.createElement('summary');
    summary.textContent = `${this.o.title}: the values as a table`;
    details.appendChild(summary);
    details.appendChild(valuesTable(this.series, this.o.xLabel, this.o.caption || this.o.title));
    this.root.appendChild(details);
  }
}

// The series as a table: one row per x of the first series, one column per series (series on
// other x, as the raw Fourier spectrum beside the smoothed one, get their own rows).
export function valuesTable(series, xLabel, caption) {
  const table = document.createElement('table');
  const cap = document.createElement('caption');
  cap.textContent = caption;
  table.appendChild(cap);
  const head = table.createTHead().insertRow();
  for (const name of [xLabel, ...series.map((s) => s.name)]) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    head.appendChild(th);
  }
  const body = table.createTBody();
  const sameX = series.every((s) => s.x.length === series[0].x.length && s.x.every((x, k) => x === series[0].x[k]));
  const rows = sameX ? series[0].x.map((x, k) => [x, ...series.map((s) => s.y[k])])
    : series.flatMap((s, j) => s.x.map((x, k) => [x, ...series.map((_, i) => (i === j ? s.y[k] : ''))]));
  const limit = 5000;
  for (const row of rows.slice(0, limit)) {
    const tr = body.insertRow();
    row.forEach((v, k) => {
      const cell = document.createElement(k === 0 ? 'th' : 'td');
      if (k === 0) cell.scope = 'row';
      cell.textContent = v === '' ? '' : String(v);
      tr.appendChild(cell);
    });
  }
  if (rows.length > limit) {
    const tr = body.insertRow();
    const td = tr.insertCell();
    td.colSpan = series.length + 1;
    td.textContent = `${rows.length - limit} more rows: download the CSV for all of them`;
  }
  return table;
}
