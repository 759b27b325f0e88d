// What the web version's tests share: the page served on the loopback address, the system's
// Chromium driven by playwright-core, the canvas read back as colour indices, and the headless
// runner's pictures of the same seed and keys to hold it against.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {chromium} = require('playwright-core');
const {serve} = require('./serve.js');

const pageDir = process.env.MORVEX_PAGE_DIR;
const simPath = process.env.MORVEX_SIM;
const tablesPath = process.env.MORVEX_PAGE_TABLES;
if (!pageDir || !simPath || !tablesPath)
    throw new Error('MORVEX_PAGE_DIR, MORVEX_SIM and MORVEX_PAGE_TABLES must name the page, morvex-sim and the page\'s tables');

// The game's palette and key names, as the build wrote them from its headers.
const tables = require(path.resolve(tablesPath));
const kWidth = 640;
const kHeight = 350;
const kPalette = tables.paletteRgb;
// The morvex-sim key names and the keys a player presses for them in the page.
const kPageKeys = tables.pageKeyOfName;

function findOnPath(name) {
    for (const dir of (process.env.PATH || '').split(':')) {
        const candidate = path.join(dir, name);
        try {
            fs.accessSync(candidate, fs.constants.X_OK);
            return candidate;
        } catch (e) {
            // not in this directory
        }
    }
    throw new Error(`${name} is not on the PATH (tools/install-packages.sh installs it)`);
}

async function launchBrowser() {
    // Chromium's sandbox refuses to run as root; as an ordinary user it stays on.
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    return chromium.launch({executablePath: findOnPath('chromium'), args});
}

// A server for the page and a browser, for one test file; close() ends both.
async function startSession() {
    const {server, url} = await serve(pageDir);
    const browser = await launchBrowser();
    return {
        url,
        browser,
        async close() {
            await browser.close();
            await new Promise((resolve) => server.close(resolve));
        },
    };
}

// Opens the game in a page of its own (a fresh storage unless a context is given) and waits for
// its first picture.
async function openGame(session, {seed = 3, viewport = {width: 1280, height: 960}, context} = {}) {
    const ctx = context || await session.browser.newContext({viewport});
    const page = await ctx.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${session.url}?seed=${seed}`);
    await waitForFirstPicture(page);
    return {context: ctx, page, errors};
}

async function waitForFirstPicture(page) {
    await page.waitForFunction(() => window.MorvexPage && MorvexPage.picture.frames > 0, null,
                               {timeout: 10000});
}

// Presses the keys named as morvex-sim names them, one after the other.
async function pressKeys(page, names) {
    for (const name of names) await page.keyboard.press(kPageKeys[name] || name);
}

// The canvas as 640x350 colour indices; a pixel of any colour outside the palette fails.
async function canvasIndices(page) {
    const rgba = Buffer.from(await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let binary = '';
        for (let i = 0; i < data.length; i += 0x8000)
            binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return btoa(binary);
    }), 'base64');
    const colours = new Map(kPalette.map((rgb, index) => [rgb, index]));
    const indices = new Uint8Array(kWidth * kHeight);
    for (let i = 0; i < indices.length; ++i) {
        const rgb = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
        const index = colours.get(rgb);
        if (index === undefined)
            assert.fail(`canvas pixel ${i % kWidth},${Math.floor(i / kWidth)} is #${rgb.toString(16)}`);
        indices[i] = index;
    }
    return indices;
}

// The pixels of a palette PNG as the headless runner writes them (8 bits, no interlace).
function decodePalettePng(bytes) {
    assert.equal(bytes.toString('latin1', 1, 4), 'PNG');
    let offset = 8;
    let width = 0, height = 0;
    const data = [];
    while (offset < bytes.length) {
        const length = bytes.readUInt32BE(offset);
        const type = bytes.toString('latin1', offset + 4, offset + 8);
        const body = bytes.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            assert.equal(body[8], 8, 'bit depth');
            assert.equal(body[9], 3, 'palette colour type');
        } else if (type === 'IDAT') {
            data.push(body);
        }
        offset += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const pixels = new Uint8Array(width * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (width + 1)];
        for (let x = 0; x < width; ++x) {
            const value = raw[y * (width + 1) + 1 + x];
            const left = x > 0 ? pixels[y * width + x - 1] : 0;
            const up = y > 0 ? pixels[(y - 1) * width + x] : 0;
            const upLeft = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
            let predicted = 0;
            if (filter === 1) predicted = left;
            else if (filter === 2) predicted = up;
            else if (filter === 3) predicted = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            pixels[y * width + x] = (value + predicted) & 0xFF;
        }
    }
    return {width, height, pixels};
}

// Runs morvex-sim with the seed and script lines in a fresh directory (or the one given, whose
// files it may change); returns the snaps the script names, decoded, and the directory.
function runSim(seed, lines, dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvex-web-sim-'))) {
    const script = path.join(dir, '..', `${path.basename(dir)}.sim`);
    const snaps = {};
    const resolved = lines.map((line) => {
        const m = /^snap (\S+)$/.exec(line);
        if (!m) return line;
        snaps[m[1]] = path.join(dir, '..', `${path.basename(dir)}-${m[1]}.png`);
        return `snap ${snaps[m[1]]}`;
    });
    fs.writeFileSync(script, resolved.join('\n') + '\n');
    childProcess.execFileSync(simPath, ['--dir', dir, '--seed', String(seed), script],
                              {stdio: ['ignore', 'pipe', 'inherit']});
    const pictures = {};
    for (const [name, file] of Object.entries(snaps)) {
        pictures[name] = decodePalettePng(fs.readFileSync(file)).pixels;
        fs.rmSync(file);
    }
    fs.rmSync(script);
    return {pictures, dir};
}

// The pixels in which two pictures differ, within the rectangles given (inclusive corners) and
// outside those to leave out; a few of them named, for the message.
function differences(a, b, {within = [[0, 0, kWidth - 1, kHeight - 1]], except = []} = {}) {
    const inside = (x, y, rects) => rects.some(([x1, y1, x2, y2]) => x >= x1 && x <= x2 && y >= y1 && y <= y2);
    const found = [];
    let count = 0;
    for (let y = 0; y < kHeight; ++y)
        for (let x = 0; x < kWidth; ++x) {
            if (!inside(x, y, within) || inside(x, y, except)) continue;
            const i = y * kWidth + x;
            if (a[i] === b[i]) continue;
            ++count;
            if (found.length < 5) found.push(`(${x},${y}) ${a[i]} vs ${b[i]}`);
        }
    return count === 0 ? '' : `${count} pixels differ, first ${found.join(', ')}`;
}

// The files in the page's browser storage, by name, as bytes.
async function storedFiles(page) {
    const files = await page.evaluate(() => new Promise((resolve, reject) => {
        const request = indexedDB.open('morvex', 1);
        request.onsuccess = () => {
            const out = {};
            const cursor = request.result.transaction('files').objectStore('files').openCursor();
            cursor.onsuccess = () => {
                const c = cursor.result;
                if (!c) {
                    request.result.close();
                    return resolve(out);
                }
                out[c.key] = Array.from(new Uint8Array(c.value));
                c.continue();
            };
            cursor.onerror = () => reject(cursor.error);
        };
        request.onerror = () => reject(request.error);
    }));
    const out = {};
    for (const [name, bytes] of Object.entries(files)) out[name] = Buffer.from(bytes);
    return out;
}

// Puts a file into the page's browser storage, as a player's earlier run would have left it.
async function storeFile(page, name, bytes) {
    await page.evaluate(([n, b]) => new Promise((resolve, reject) => {
        const request = indexedDB.open('morvex', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => {
            const transaction = request.result.transaction('files', 'readwrite');
            transaction.objectStore('files').put(new Uint8Array(b), n);
            transaction.oncomplete = () => {
                request.result.close();
                resolve();
            };
            transaction.onerror = () => reject(transaction.error);
        };
        request.onerror = () => reject(request.error);
    }), [name, Array.from(bytes)]);
}

// The end of the program as the page shows it, once it shows it.
async function programEnd(page) {
    await page.waitForSelector('#end:not([hidden])', {timeout: 10000});
    return page.evaluate(() => ({
        title: document.getElementById('end-title').textContent,
        output: document.getElementById('end-output').textContent,
        canvasShown: !document.getElementById('screen').hidden,
        status: document.getElementById('end').dataset.status,
    }));
}

module.exports = {
    tables, kWidth, kHeight, kPalette, kPageKeys, startSession, openGame, waitForFirstPicture, pressKeys,
    canvasIndices, runSim, differences, storedFiles, storeFile, programEnd,
};
