// Build step: writes a script that carries the audio worklet's source and its tone module, so
// that the page needs no file besides its own three.
//   node embed_assets.js OUTPUT.js tone_worklet.js tones.wasm
const fs = require('fs');
const [output, workletPath, wasmPath] = process.argv.slice(2);
const worklet = fs.readFileSync(workletPath, 'utf8');
const wasm = fs.readFileSync(wasmPath).toString('base64');
fs.writeFileSync(output,
    '// Generated at build time from tone_worklet.js and the tone module.\n' +
    'var MorvexAssets = {\n' +
    '    toneWorklet: ' + JSON.stringify(worklet) + ',\n' +
    '    toneWasm: ' + JSON.stringify(wasm) + ',\n' +
    '};\n');
