// A browser that keeps no storage for the page or gives it no sound: the game plays all the
// same, and the page says once what it cannot do.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

// Opens the game with the browser made as a case wants it, before the page's first script.
async function openBroken(c, seed) {
    const context = await session.browser.newContext({viewport: {width: 1280, height: 960}});
    if (c.initScript) await context.addInitScript(c.initScript);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    if (c.quotaBytes !== undefined) {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Storage.overrideQuotaForOrigin', {origin: new URL(session.url).origin, quotaSize: c.quotaBytes});
    }
    await page.goto(`${session.url}?seed=${seed}`);
    await web.waitForFirstPicture(page);
    return {context, page, errors};
}

async function notices(page) {
    return page.evaluate(() => Array.from(document.querySelectorAll('#notices li'),
                                          (li) => [li.dataset.notice, li.checkVisibility()]));
}

const storageCases = [
    {name: 'a full quota', quotaBytes: 1},
    {name: 'storage turned off', initScript: () => {
        IDBFactory.prototype.open = () => { throw new DOMException('The user denied permission.', 'SecurityError'); };
    }},
    {name: 'no storage at all', initScript: () => {
        Object.defineProperty(window, 'indexedDB', {configurable: true, get: () => undefined});
    }},
];

// With this seed, thirteen drops straight down stack the pieces to the top of the well.
const kSeed = 3;
const kDrops = 13;
const kDropMs = 350;

for (const c of storageCases) {
    test(`with ${c.name} the game plays, keeps its high score while it runs, and the page says once that it keeps none`, async () => {
        const {context, page, errors} = await openBroken(c, kSeed);
        await page.keyboard.press('Enter');
        await page.waitForTimeout(300);
        for (let i = 0; i < kDrops; ++i) {
            await page.keyboard.press('ArrowDown');
            await page.waitForTimeout(kDropMs);
        }
        await page.waitForTimeout(1000);
        await page.keyboard.press('x');
        await page.waitForTimeout(800);
        await page.keyboard.type('Web');
        await page.keyboard.press('Enter');
        await page.waitForTimeout(300);
        await page.keyboard.press('Escape');
        await page.waitForTimeout(300);
        await page.keyboard.press('F1');
        await page.waitForTimeout(800);
        const shown = await web.canvasIndices(page);
        const said = await notices(page);
        const ended = await page.isVisible('#end');
        const stored = c.quotaBytes !== undefined ? Object.keys(await web.storedFiles(page)) : [];
        await context.close();
        assert.deepEqual(errors, []);
        assert.equal(ended, false, 'the program ended');
        assert.deepEqual(said, [['storage', true]]);
        assert.deepEqual(stored, [], 'something was stored');
        const script = ['wait 300', 'key Enter', 'wait 300'];
        for (let i = 0; i < kDrops; ++i) script.push('key Down', `wait ${kDropMs}`);
        script.push('wait 1000', 'type x', 'wait 800', 'type Web', 'key Enter', 'wait 300', 'key Esc',
                    'wait 300', 'key F1', 'wait 800', 'snap table');
        const {pictures} = web.runSim(kSeed, script);
        assert.equal(web.differences(shown, pictures.table), '');
    });
}

test('a browser that keeps storage says nothing about it', async () => {
    const {context, page} = await web.openGame(session);
    await page.waitForTimeout(300);
    const said = await notices(page);
    await context.close();
    assert.deepEqual(said, []);
});

const soundCases = [
    {name: 'no audio worklet', initScript: () => { delete window.AudioWorkletNode; }},
    {name: 'no audio at all', initScript: () => { delete window.AudioContext; delete window.webkitAudioContext; }},
    {name: 'a worklet that will not load', initScript: () => {
        AudioWorklet.prototype.addModule = () => Promise.reject(new DOMException('refused', 'AbortError'));
    }},
    {name: 'an audio context that cannot be made', initScript: () => {
        window.AudioContext = function () { throw new DOMException('no device', 'NotSupportedError'); };
    }},
];

// The options screen after keys that move its pointer and change its options: every key counts.
const kOptionKeys = ['Down', 'Down', 'Space', 'Space', 'Up'];
const kSpinners = [[0, 0, 255, 39], [385, 0, 639, 39]];

for (const c of soundCases) {
    test(`with ${c.name} the game plays silently, every key counts, and the page says so once`, async () => {
        const seed = 11;
        const {context, page, errors} = await openBroken(c, seed);
        await web.pressKeys(page, kOptionKeys);
        await page.waitForTimeout(400);
        const shown = await web.canvasIndices(page);
        const said = await notices(page);
        await context.close();
        assert.deepEqual(errors, []);
        assert.deepEqual(said, [['sound', true]]);
        const {pictures} = web.runSim(seed, ['wait 300', ...kOptionKeys.map((k) => `key ${k}`), 'wait 400', 'snap options']);
        assert.equal(web.differences(shown, pictures.options, {except: kSpinners}), '');
    });
}
