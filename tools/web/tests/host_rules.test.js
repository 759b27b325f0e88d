// The page under the hosts' shared rules: the PC's key repeat, the program held while the page
// has not the keyboard, AltGr as the character it makes, and a controller as the desktop maps it.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

const kSpinners = [[0, 0, 255, 39], [385, 0, 639, 39]];
const kTypematicDelayMs = 500;
const kTypematicPeriodMs = 91.743;

// Holds a key for holdMs, the browser repeating it every 40 ms meanwhile, as X does by default, timed in the page.
async function holdKey(page, key, code, holdMs) {
    await page.evaluate(([k, c, ms]) => new Promise((resolve) => {
        const send = (type, repeat) => window.dispatchEvent(new KeyboardEvent(type, {key: k, code: c, repeat}));
        send('keydown', false);
        const repeating = setInterval(() => send('keydown', true), 40);
        setTimeout(() => {
            clearInterval(repeating);
            send('keyup', false);
            resolve();
        }, ms);
    }), [key, code, holdMs]);
}

// The eight rows of the options screen tell how many times the pointer went down.
const repeatCases = [
    {holdMs: 400, presses: 1},
    {holdMs: 700, presses: 4},
    {holdMs: 1005, presses: 7},
];

for (const c of repeatCases) {
    test(`Down held ${c.holdMs} ms gives the PC's ${c.presses} keystrokes, whatever the browser repeats`, async () => {
        const seed = 11;
        const {context, page} = await web.openGame(session, {seed});
        await holdKey(page, 'ArrowDown', 'ArrowDown', c.holdMs);
        await page.waitForTimeout(400);
        const shown = await web.canvasIndices(page);
        await context.close();
        const script = ['wait 300', 'key Down'];
        for (let i = 1; i < c.presses; ++i)
            script.push(`wait ${i === 1 ? kTypematicDelayMs : kTypematicPeriodMs}`, 'key Down');
        script.push('wait 400', 'snap options');
        const {pictures} = web.runSim(seed, script);
        assert.equal(web.differences(shown, pictures.options, {except: kSpinners}), '');
    });
}

// The top row of the falling piece: the first row of the well with a coloured pixel.
function pieceTop(indices) {
    for (let y = 0; y < web.kHeight; ++y)
        for (let x = 232; x < 408; ++x)
            if (indices[y * web.kWidth + x] !== 0) return y;
    return -1;
}

// The leftmost column of the falling piece: the first column of the well with a coloured pixel.
function pieceLeft(indices) {
    for (let x = 232; x < 408; ++x)
        for (let y = 0; y < web.kHeight; ++y)
            if (indices[y * web.kWidth + x] !== 0) return x;
    return -1;
}

test('a page without the keyboard holds the program, and a key held as it went ends its repeat', async () => {
    const {context, page} = await web.openGame(session);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    const before = await web.canvasIndices(page);
    const clockBefore = await page.evaluate(() => MorvexPage.clock.nowUs());
    await page.evaluate(() => {
        window.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowLeft', code: 'ArrowLeft'}));
        window.dispatchEvent(new Event('blur'));
    });
    // Long enough for the piece to fall three rows, or go to the wall, if the game ran on.
    await page.waitForTimeout(2500);
    const during = await web.canvasIndices(page);
    const held = await page.evaluate(() => ({clock: MorvexPage.clock.nowUs(), sound: MorvexPage.sound.state()}));
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.waitForTimeout(100);
    const after = await page.evaluate(() => MorvexPage.clock.nowUs());
    const shown = await web.canvasIndices(page);
    await context.close();
    assert.ok(held.clock - clockBefore < 50000, `the clock ran on ${held.clock - clockBefore} us`);
    assert.equal(held.sound, 'held');
    assert.ok(after > held.clock, 'the clock did not go on with the keyboard back');
    assert.ok(pieceTop(during) - pieceTop(before) <= 0, 'the piece fell while the page had no keyboard');
    // The one press moved the piece as far as one Left moves it in the runner; no repeat
    // followed it.
    const {pictures} = web.runSim(3, ['wait 300', 'key Enter', 'wait 300', 'snap before', 'key Left',
                                      'wait 100', 'snap after']);
    assert.equal(pieceLeft(before) - pieceLeft(shown), pieceLeft(pictures.before) - pieceLeft(pictures.after));
});

// The key-bindings screen takes the next key as the left key, and saves it with the others.
const altGraphCases = [
    {name: 'AltGr reported as Ctrl and Alt, as on Windows', init: {ctrlKey: true, altKey: true, modifierAltGraph: true}, code: 162},
    {name: 'AltGr reported as itself', init: {modifierAltGraph: true}, code: 162},
    {name: 'Ctrl and the left Alt, which are no AltGr', init: {ctrlKey: true}, code: 15},
];

for (const c of altGraphCases) {
    test(`${c.name} with O on a Polish layout gives ${c.code}`, async () => {
        const {context, page} = await web.openGame(session);
        await page.keyboard.press('F10');
        await page.waitForTimeout(400);
        await page.evaluate((init) => window.dispatchEvent(
            new KeyboardEvent('keydown', Object.assign({key: init.ctrlKey && !init.modifierAltGraph ? 'o' : '\u00F3', code: 'KeyO'}, init))),
            c.init);
        await page.waitForTimeout(150);
        for (const key of ['ArrowRight', 'Enter', 'ArrowDown', 'ArrowUp']) {
            await page.keyboard.press(key);
            await page.waitForTimeout(150);
        }
        await page.waitForTimeout(500);
        const stored = (await web.storedFiles(page))['defkeys.mvx'];
        await context.close();
        assert.ok(stored, 'no key file was saved');
        assert.equal(stored[0], c.code);
    });
}

// A controller in the browser's standard mapping, its buttons set by the test.
async function openWithController(seed) {
    const context = await session.browser.newContext({viewport: {width: 1280, height: 960}});
    await context.addInitScript(() => {
        const pad = {index: 0, id: 'test pad', connected: true, mapping: 'standard',
                     buttons: Array.from({length: 17}, () => ({pressed: false, value: 0})),
                     axes: [0, 0, 0, 0]};
        window.testPad = pad;
        navigator.getGamepads = () => [pad, null, null, null];
    });
    const page = await context.newPage();
    await page.goto(`${session.url}?seed=${seed}`);
    await web.waitForFirstPicture(page);
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    return {context, page};
}

// Presses a button (a number) or pushes the left stick ('stick-up' and so on) for 100 ms.
async function pressPad(page, control) {
    const set = (on) => page.evaluate(([c, down]) => {
        const sticks = {'stick-up': [1, -1], 'stick-down': [1, 1], 'stick-left': [0, -1], 'stick-right': [0, 1]};
        if (c in sticks) window.testPad.axes[sticks[c][0]] = down ? sticks[c][1] : 0;
        else window.testPad.buttons[c].pressed = down;
    }, [control, on]);
    await set(true);
    await page.waitForTimeout(100);
    await set(false);
    await page.waitForTimeout(100);
}

const padCases = [
    {name: 'the pad and the left stick move the pointer, B and X change an option',
     controls: [13, 'stick-down', 1, 12, 'stick-up', 'stick-up', 2, 'stick-right', 14, 15],
     keys: ['Down', 'Down', 'Space', 'Up', 'Up', 'Up', 'Space', 'Right', 'Left', 'Right'], spinners: true},
    {name: 'A starts a game', controls: [0], keys: ['Enter']},
    {name: 'Start pauses as the Pause key does, and the next button only ends the pause', controls: [9, 0], keys: [], spinners: true},
    {name: 'a button after the pause counts again', controls: [9, 1, 0], keys: ['Enter']},
    {name: 'Y starts a game', controls: [3], keys: ['Enter']},
    {name: 'the shoulders and the stick pressed do nothing', controls: [4, 5, 6, 7, 10, 11], keys: [], spinners: true},
];

for (const c of padCases) {
    test(`a controller: ${c.name}`, async () => {
        const seed = 11;
        const {context, page} = await openWithController(seed);
        const paused = [];
        for (const control of c.controls) {
            await pressPad(page, control);
            paused.push(await page.isVisible('#paused'));
        }
        await page.waitForTimeout(300);
        const shown = await web.canvasIndices(page);
        await context.close();
        const script = ['wait 300'];
        for (const key of c.keys) script.push(`key ${key}`, 'wait 200');
        script.push('wait 300', 'snap pad');
        const {pictures} = web.runSim(seed, script);
        // A game's new piece may have fallen a row on its own by the time the picture is taken.
        const except = c.spinners ? kSpinners : [[230, 0, 409, 79]];
        assert.equal(web.differences(shown, pictures.pad, {except}), '');
        // "Paused" is shown from Start to the next button.
        assert.deepEqual(paused, c.controls.map((control, i) => control === 9));
    });
}
