// The speed page: the module's own timing of the speed case (web/speed_case.hpp), in a worker.
const result = document.getElementById('result');
document.getElementById('start').addEventListener('click', () => {
  result.textContent = 'Measuring…';
  // ?module=plain measures the module without SIMD.
  const worker = new Worker('./worker.js' + location.search, {type: 'module'});
  let simd = false;
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'ready') {
      simd = m.simd;
      worker.postMessage({id: 1, type: 'speed', runs: 7});
    } else if (m.id === 1) {
      const s = m.speed;
      result.dataset.spectrumMs = String(s.spectrum_ms);
      result.dataset.rotd50Ms = String(s.rotd50_ms);
      result.dataset.simd = String(simd);
      result.textContent = `spectrum ${s.spectrum_ms.toFixed(2)} ms, RotD50 ${s.rotd50_ms.toFixed(2)} ms (${simd ? '128-bit SIMD' : 'plain WebAssembly'})`;
      worker.terminate();
    }
  };
});
