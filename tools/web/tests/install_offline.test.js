// The page as an installable app that starts without a network once opened, the project's server
// with compression and validators, and what the page tells a screen reader and a search engine.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {test, before, after} = require('node:test');
const web = require('../driver.js');
const {serve} = require('../serve.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

test('the manifest names the game\'s icons, each a PNG of its stated size', async () => {
    const {context, page} = await web.openGame(session);
    const found = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const manifest = await (await fetch(link.href)).json();
        const icons = [];
        for (const icon of manifest.icons) {
            const response = await fetch(new URL(icon.src, link.href));
            const bytes = new Uint8Array(await response.arrayBuffer());
            const view = new DataView(bytes.buffer);
            icons.push({sizes: icon.sizes, type: response.headers.get('Content-Type'),
                        signature: Array.from(bytes.subarray(1, 4), (c) => String.fromCharCode(c)).join(''),
                        width: view.getUint32(16), height: view.getUint32(20)});
        }
        return {name: manifest.name, startUrl: manifest.start_url, display: manifest.display, icons};
    });
    await context.close();
    assert.equal(found.name, 'Morvex');
    assert.equal(found.startUrl, './');
    assert.ok(found.icons.length >= 5, `${found.icons.length} icons`);
    assert.ok(found.icons.some((i) => i.width >= 256), 'no icon large enough for an app');
    for (const icon of found.icons) {
        assert.equal(icon.type, 'image/png');
        assert.equal(icon.signature, 'PNG');
        assert.equal(`${icon.width}x${icon.height}`, icon.sizes);
    }
});

test('a page opened once starts again with the network cut, and plays as the runner does', async () => {
    const seed = 11;
    const context = await session.browser.newContext({viewport: {width: 1280, height: 960}});
    const page = await context.newPage();
    await page.goto(`${session.url}?seed=${seed}`);
    await web.waitForFirstPicture(page);
    await page.evaluate(async () => {
        // A page with no worker is never ready: its test fails below, offline.
        await Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 3000))]);
        // The worker keeps its copies as it installs.
        for (let i = 0; i < 100 && !(await caches.keys()).includes('morvex-page'); ++i)
            await new Promise((r) => setTimeout(r, 50));
    });
    await context.setOffline(true);
    // The network is cut indeed: what the worker has not kept cannot be had.
    const failed = await page.evaluate(() => fetch(`never-kept-${Date.now()}.js`).then(() => false, () => true));
    await page.reload();
    await web.waitForFirstPicture(page);
    await web.pressKeys(page, ['Down', 'Space']);
    await page.waitForTimeout(400);
    const shown = await web.canvasIndices(page);
    await context.close();
    assert.equal(failed, true, 'a file the worker never kept was fetched');
    const {pictures} = web.runSim(seed, ['wait 300', 'key Down', 'key Space', 'wait 400', 'snap options']);
    assert.equal(web.differences(shown, pictures.options, {except: [[0, 0, 255, 39], [385, 0, 639, 39]]}), '');
});

test('the canvas has an accessible name and the page a description', async () => {
    const {context, page} = await web.openGame(session);
    const found = await page.evaluate(() => ({
        description: document.querySelector('meta[name="description"]')?.content || '',
        lang: document.documentElement.lang,
    }));
    const named = await page.getByRole('img', {name: /Morvex/}).count();
    await context.close();
    assert.equal(named, 1, 'no image named Morvex: the canvas has no accessible name');
    assert.ok(found.description.length >= 40, `description "${found.description}"`);
    assert.equal(found.lang, 'en');
});

// A request to the server at url; the answer's status, headers and body as sent.
function get(url, headers = {}) {
    return new Promise((resolve, reject) => {
        http.get(url, {headers}, (response) => {
            const parts = [];
            response.on('data', (p) => parts.push(p));
            response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                              body: Buffer.concat(parts)}));
        }).on('error', reject);
    });
}

const decoders = {gzip: zlib.gunzipSync, br: zlib.brotliDecompressSync, undefined: (b) => b};

const encodingCases = [
    {file: 'index.html', accept: 'gzip, deflate, br', encoding: 'br'},
    {file: 'morvex.js', accept: 'gzip', encoding: 'gzip'},
    {file: 'morvex.wasm', accept: 'gzip, br', encoding: 'br'},
    {file: 'morvex.wasm', accept: '', encoding: undefined},
    {file: 'icons/morvex-32.png', accept: 'gzip, br', encoding: undefined},
];

test('the server sends each file compressed as the browser takes it, and the same bytes', async () => {
    const {server, url} = await serve(process.env.MORVEX_PAGE_DIR);
    try {
        for (const c of encodingCases) {
            const answer = await get(url + c.file, {'Accept-Encoding': c.accept});
            assert.equal(answer.status, 200, c.file);
            assert.equal(answer.headers['content-encoding'], c.encoding, `${c.file} with ${c.accept}`);
            const original = fs.readFileSync(path.join(process.env.MORVEX_PAGE_DIR, c.file));
            assert.deepEqual(decoders[c.encoding](answer.body), original, c.file);
            if (c.encoding) assert.ok(answer.body.length < original.length * 0.8, `${c.file} hardly compressed`);
        }
    } finally {
        await new Promise((resolve) => server.close(resolve));
    }
});

test('the server answers a reload of an unchanged file "not modified", and a changed one anew', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvex-serve-'));
    const file = path.join(dir, 'index.html');
    fs.writeFileSync(file, '<p>one</p>'.repeat(100));
    const {server, url} = await serve(dir);
    try {
        const first = await get(url, {'Accept-Encoding': 'gzip'});
        assert.equal(first.status, 200);
        assert.ok(first.headers.etag, 'no ETag');
        assert.ok(first.headers['last-modified'], 'no Last-Modified');
        const cases = [
            {headers: {'If-None-Match': first.headers.etag}, status: 304},
            {headers: {'If-None-Match': `"other", ${first.headers.etag}`}, status: 304},
            {headers: {'If-Modified-Since': first.headers['last-modified']}, status: 304},
            {headers: {'If-None-Match': '"other"'}, status: 200},
            {headers: {'If-Modified-Since': new Date(Date.parse(first.headers['last-modified']) - 60000).toUTCString()}, status: 200},
        ];
        for (const c of cases) {
            const answer = await get(url, Object.assign({'Accept-Encoding': 'gzip'}, c.headers));
            assert.equal(answer.status, c.status, JSON.stringify(c.headers));
            if (c.status === 304) assert.equal(answer.body.length, 0);
        }
        fs.writeFileSync(file, '<p>two</p>'.repeat(100));
        fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
        const changed = await get(url, {'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag});
        assert.equal(changed.status, 200);
        assert.notEqual(changed.headers.etag, first.headers.etag);
        assert.equal(zlib.gunzipSync(changed.body).toString(), '<p>two</p>'.repeat(100));
    } finally {
        await new Promise((resolve) => server.close(resolve));
        fs.rmSync(dir, {recursive: true});
    }
});
