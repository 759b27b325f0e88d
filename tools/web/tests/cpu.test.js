// What the page costs the processor while it waits: timers set to the deadline, never turns of
// the event loop spun through to reach it, and an audio graph that rests while nothing sounds.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

// The game's waits in the page for ms milliseconds: how many, how many asked for no time at all,
// and how many ended before their time with no event to end them.
async function countWaits(page, ms) {
    return page.evaluate((forMs) => new Promise((resolve) => {
        const counts = {waits: 0, zero: 0, early: 0};
        const wait = MorvexPage.wait;
        MorvexPage.wait = (waitMs) => {
            ++counts.waits;
            if (!(waitMs >= 1)) ++counts.zero;
            const started = performance.now();
            const events = MorvexPage.events.queue.length;
            return wait(waitMs).then(() => {
                if (performance.now() - started < waitMs - 1 && MorvexPage.events.queue.length === events) ++counts.early;
            });
        };
        setTimeout(() => {
            MorvexPage.wait = wait;
            resolve(counts);
        }, forMs);
    }), ms);
}

const screens = [
    {name: 'the options screen, whose spinners turn every frame', keys: [], most: 150},
    {name: 'a game, whose piece falls on its own', keys: ['Enter'], most: 150},
    {name: 'the high-score table, which waits for a key', keys: ['F1'], most: 5},
];

for (const s of screens) {
    test(`on ${s.name} each wait sleeps to its deadline`, async () => {
        const {context, page} = await web.openGame(session);
        await web.pressKeys(page, s.keys);
        await page.waitForTimeout(500);
        const counts = await countWaits(page, 2000);
        await context.close();
        assert.equal(counts.zero, 0, `${counts.zero} waits for no time`);
        assert.equal(counts.early, 0, `${counts.early} waits ended early`);
        assert.ok(counts.waits <= s.most * 2, `${counts.waits} waits in 2 s`);
    });
}

test('the audio graph rests once nothing sounds, and runs again as the next tone is set', async () => {
    const {context, page} = await web.openGame(session);
    // Down to "Starting level:", where Space only changes the level, with a click.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => MorvexPage.sound.node !== null, null, {timeout: 3000});
    await page.keyboard.press('Space');
    await page.waitForTimeout(50);
    const clicking = await page.evaluate(() => MorvexPage.sound.context.state);
    await page.waitForTimeout(800);
    const silent = await page.evaluate(() => ({audio: MorvexPage.sound.context.state, sound: MorvexPage.sound.state()}));
    // The next tone resumes the graph as it is set, in the same turn of the page as the key.
    const resumed = await page.evaluate(() => new Promise((resolve) => {
        const setTone = MorvexPage.sound.setTone.bind(MorvexPage.sound);
        MorvexPage.sound.setTone = (atUs, hz) => {
            setTone(atUs, hz);
            if (hz !== 0) {
                MorvexPage.sound.setTone = setTone;
                const state = MorvexPage.sound.state();
                MorvexPage.sound.context.onstatechange = () => {
                    if (MorvexPage.sound.context.state === 'running') resolve({state, audio: 'running', atUs, nowUs: MorvexPage.clock.nowUs()});
                };
                setTimeout(() => resolve({state, audio: MorvexPage.sound.context.state}), 1000);
            }
        };
        window.dispatchEvent(new KeyboardEvent('keydown', {key: ' ', code: 'Space'}));
    }));
    await context.close();
    assert.equal(clicking, 'running');
    assert.deepEqual(silent, {audio: 'suspended', sound: 'resting'});
    assert.equal(resumed.state, 'running');
    assert.equal(resumed.audio, 'running');
});
