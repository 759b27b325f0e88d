// The page's keyboard, its speaker, its Pause key and what it does while hidden.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

// Records, for each key pressed, whether the page kept it from the browser.
async function recordDefaults(page) {
    await page.evaluate(() => {
        window.kept = [];
        window.addEventListener('keydown', (e) => window.kept.push([e.key, e.defaultPrevented]));
    });
}

test('the page keeps the game\'s keys from the browser and leaves it reload, full screen and tools', async () => {
    const {context, page} = await web.openGame(session);
    await recordDefaults(page);
    const cases = [
        ['ArrowUp', true], ['ArrowDown', true], ['ArrowLeft', true], ['ArrowRight', true],
        ['Space', true], ['Tab', true], ['Backspace', true], ['F1', true], ['h', true],
        ['Control+s', true], ['F12', false], ['Control+r', false],
    ];
    for (const [key] of cases) await page.keyboard.press(key);
    const kept = await page.evaluate(() => window.kept.filter(([key]) => key !== 'Control'));
    await context.close();
    assert.deepEqual(kept.map(([, prevented]) => prevented), cases.map(([, prevented]) => prevented));
});

test('Alt+Enter switches the page to full screen and back, as the desktop window does', async () => {
    const {context, page} = await web.openGame(session);
    const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, {timeout: 3000});
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null, null, {timeout: 3000});
    assert.equal(await fullScreen(), false);
    await context.close();
});

// The largest sample that reaches an analyser on the speaker within ms milliseconds.
async function loudestSample(page, ms) {
    return page.evaluate(async (waitMs) => {
        const sound = MorvexPage.sound;
        const started = performance.now();
        while (!sound.node && performance.now() - started < 3000)
            await new Promise((r) => setTimeout(r, 20));
        if (!sound.node) return null;
        const analyser = sound.context.createAnalyser();
        analyser.fftSize = 32768;
        sound.node.connect(analyser);
        const samples = new Float32Array(analyser.fftSize);
        let loudest = 0;
        const end = performance.now() + waitMs;
        while (performance.now() < end) {
            await new Promise((r) => setTimeout(r, 50));
            analyser.getFloatTimeDomainData(samples);
            for (const s of samples) loudest = Math.max(loudest, Math.abs(s));
        }
        return loudest;
    }, ms);
}

test('the first key starts the sound, and the clicks of the options screen reach the audio graph at the synthesiser\'s level', async () => {
    const {context, page} = await web.openGame(session);
    assert.equal(await page.evaluate(() => MorvexPage.sound.context), null, 'sound before any key');
    // Down to "Starting level:", where Space only changes the level.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    const measuring = loudestSample(page, 1500);
    await page.waitForTimeout(300);
    for (let i = 0; i < 5; ++i) {
        await page.keyboard.press('Space');
        await page.waitForTimeout(100);
    }
    const loudest = await measuring;
    await context.close();
    assert.notEqual(loudest, null, 'the audio worklet did not start');
    // The square wave's height: 5900 of 32768.
    assert.ok(Math.abs(loudest - 5900 / 32768) < 1e-4, `loudest sample ${loudest}`);
});

// The page as the browser shows it when another tab is in front, or as it comes back.
async function setHidden(page, hidden) {
    await page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => h ? 'hidden' : 'visible'});
        document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
}

// The top row of the falling piece: the first row of the well with a coloured pixel.
function pieceTop(indices) {
    for (let y = 0; y < web.kHeight; ++y)
        for (let x = 232; x < 408; ++x)
            if (indices[y * web.kWidth + x] !== 0) return y;
    return -1;
}

test('a hidden page freezes the program clock and silences the sound; shown again the game goes on where it was', async () => {
    const {context, page} = await web.openGame(session);
    await page.keyboard.press('Enter');  // the first key also starts the sound
    await page.waitForFunction(() => MorvexPage.sound.node !== null, null, {timeout: 3000});
    await page.waitForTimeout(300);
    const before = await web.canvasIndices(page);
    const clockBefore = await page.evaluate(() => MorvexPage.clock.nowUs());
    await setHidden(page, true);
    // Long enough for the piece to fall three rows if the clock ran on.
    await page.waitForTimeout(2500);
    const hidden = await page.evaluate(() => ({clock: MorvexPage.clock.nowUs(), audio: MorvexPage.sound.context.state,
                                               sound: MorvexPage.sound.state()}));
    await setHidden(page, false);
    await page.waitForTimeout(100);
    const after = await web.canvasIndices(page);
    const shown = await page.evaluate(() => ({clock: MorvexPage.clock.nowUs(), sound: MorvexPage.sound.state()}));
    await context.close();
    assert.ok(hidden.clock - clockBefore < 100000, `the clock ran on ${hidden.clock - clockBefore} us while hidden`);
    assert.equal(hidden.audio, 'suspended');
    assert.equal(hidden.sound, 'held');
    // Shown again the speaker follows the game's tones: running while one sounds, else resting.
    assert.notEqual(shown.sound, 'held');
    assert.ok(shown.clock - clockBefore < 600000, `the clock jumped ${shown.clock - clockBefore} us`);
    // At most one row's fall (14 pixels) in the moments the page was shown.
    const fell = pieceTop(after) - pieceTop(before);
    assert.ok(fell >= 0 && fell <= 14, `the piece fell ${fell} pixels`);
});

// The leftmost column of the falling piece: the first column of the well with a coloured pixel.
function pieceLeft(indices) {
    for (let x = 232; x < 408; ++x)
        for (let y = 0; y < web.kHeight; ++y)
            if (indices[y * web.kWidth + x] !== 0) return x;
    return -1;
}

// F12, which the game gives no meaning, stands in for the Pause key that many keyboards lack.
for (const pauseKey of ['Pause', 'F12']) test(`${pauseKey} holds the game, its clock and its sound until the next key, which the game never sees`, async () => {
    const {context, page} = await web.openGame(session);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => MorvexPage.sound.node !== null, null, {timeout: 3000});
    await page.waitForTimeout(300);
    await page.keyboard.press(pauseKey);
    await page.waitForTimeout(100);
    const before = await web.canvasIndices(page);
    const clockBefore = await page.evaluate(() => MorvexPage.clock.nowUs());
    // Long enough for the piece to fall three rows if the clock ran on.
    await page.waitForTimeout(2500);
    await page.keyboard.press('Shift');  // no key of its own: the pause goes on
    const during = await web.canvasIndices(page);
    const paused = await page.evaluate(() => ({clock: MorvexPage.clock.nowUs(), audio: MorvexPage.sound.context.state,
                                               sound: MorvexPage.sound.state(), queued: MorvexPage.events.queue.length,
                                               said: !document.getElementById('paused').hidden}));
    await page.keyboard.press('ArrowLeft');  // ends the pause, and moves nothing
    await page.waitForTimeout(100);
    const after = await web.canvasIndices(page);
    const resumed = await page.evaluate(() => ({clock: MorvexPage.clock.nowUs(), sound: MorvexPage.sound.state(),
                                                said: !document.getElementById('paused').hidden}));
    await page.keyboard.press('ArrowLeft');  // the game sees keys again
    await page.waitForTimeout(200);
    const moved = await web.canvasIndices(page);
    await context.close();
    assert.equal(paused.clock, clockBefore, 'the clock ran on during the pause');
    assert.equal(paused.audio, 'suspended');
    assert.equal(paused.sound, 'held');
    assert.equal(paused.queued, 0);
    assert.equal(paused.said, true, 'the page does not say that the game is paused');
    assert.equal(resumed.said, false, 'the page still says that the game is paused');
    assert.equal(web.differences(during, before), '', 'the picture changed during the pause');
    assert.notEqual(resumed.sound, 'held');
    assert.ok(resumed.clock - clockBefore < 600000, `the clock jumped ${resumed.clock - clockBefore} us`);
    assert.equal(pieceLeft(after), pieceLeft(before), 'the key that ended the pause moved the piece');
    const fell = pieceTop(after) - pieceTop(before);
    assert.ok(fell >= 0 && fell <= 14, `the piece fell ${fell} pixels`);
    assert.ok(pieceLeft(moved) < pieceLeft(after), 'a key after the pause did not move the piece');
});
