// The two files in the browser's storage: the same bytes as the desktop's, written through at
// each save, there again when the page is opened anew.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

// With this seed, thirteen drops straight down stack the pieces to the top of the well.
const kSeed = 3;
const kDrops = 13;
const kDropMs = 350;
const kName = 'Web';

test('a high score entered and saved is there, byte for byte the desktop\'s, after the tab is closed at once', async () => {
    const {context, page} = await web.openGame(session, {seed: kSeed});
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    for (let i = 0; i < kDrops; ++i) {
        await page.keyboard.press('ArrowDown');
        await page.waitForTimeout(kDropMs);
    }
    await page.waitForTimeout(1000);
    await page.keyboard.press('x');  // ends the game-over banner
    await page.waitForTimeout(800);
    await page.keyboard.type(kName);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    const stored = await web.storedFiles(page);
    await page.close();

    const script = ['wait 300', 'key Enter', 'wait 300'];
    for (let i = 0; i < kDrops; ++i) script.push('key Down', `wait ${kDropMs}`);
    script.push('wait 1000', 'type x', 'wait 800', `type ${kName}`, 'key Enter', 'wait 300');
    const {dir} = web.runSim(kSeed, script);
    const desktop = fs.readFileSync(path.join(dir, 'hiscores.mvx'));
    assert.ok(desktop.toString('latin1').startsWith(kName + ' '), 'the runner\'s game did not rank');
    assert.deepEqual(stored['hiscores.mvx'], desktop);

    // A new tab loads the file before the program starts: F1 shows the same table as the runner
    // does with that file.
    const again = await context.newPage();
    await again.goto(`${session.url}?seed=${kSeed}`);
    await web.waitForFirstPicture(again);
    await again.keyboard.press('F1');
    await again.waitForTimeout(800);
    const shown = await web.canvasIndices(again);
    await context.close();
    const {pictures} = web.runSim(kSeed, ['wait 300', 'key F1', 'wait 800', 'snap table'], dir);
    assert.equal(web.differences(shown, pictures.table), '');
});

test('the key file saved from the key-bindings screen holds the desktop\'s bytes', async () => {
    const keys = ['a', 'ArrowRight', 'Enter', 'ArrowDown', 'ArrowUp'];
    const {context, page} = await web.openGame(session, {seed: kSeed});
    await page.keyboard.press('F10');
    await page.waitForTimeout(400);
    for (const key of keys) {
        await page.keyboard.press(key);
        await page.waitForTimeout(150);
    }
    await page.waitForTimeout(500);
    const stored = (await web.storedFiles(page))['defkeys.mvx'];
    await context.close();

    const script = ['wait 300', 'key F10', 'wait 400'];
    for (const key of keys) script.push(key === 'a' ? 'type a' : `key ${key.replace('Arrow', '')}`, 'wait 150');
    script.push('wait 500');
    const {dir} = web.runSim(kSeed, script);
    const desktop = fs.readFileSync(path.join(dir, 'defkeys.mvx'));
    assert.ok(desktop.includes(97), 'the runner did not take the new key');
    assert.deepEqual(stored, desktop);
});

// Plays the seed's game to its end in the page and enters name.
async function playToTable(page, name) {
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    for (let i = 0; i < kDrops; ++i) {
        await page.keyboard.press('ArrowDown');
        await page.waitForTimeout(kDropMs);
    }
    await page.waitForTimeout(1000);
    await page.keyboard.press('x');
    await page.waitForTimeout(800);
    await page.keyboard.type(name);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
}

function tableScript(name) {
    const script = ['wait 300', 'key Enter', 'wait 300'];
    for (let i = 0; i < kDrops; ++i) script.push('key Down', `wait ${kDropMs}`);
    script.push('wait 1000', 'type x', 'wait 800', `type ${name}`, 'key Enter', 'wait 300');
    return script;
}

test('two tabs opened together both keep their high scores, as two games one after the other on the desktop', async () => {
    const context = await session.browser.newContext();
    const first = await context.newPage();
    await first.goto(`${session.url}?seed=${kSeed}`);
    await web.waitForFirstPicture(first);
    const second = await context.newPage();
    await second.goto(`${session.url}?seed=${kSeed}`);
    await web.waitForFirstPicture(second);
    // Both loaded the same table; the first saves into it, then the second.
    await playToTable(first, 'One');
    await playToTable(second, 'Two');
    const stored = (await web.storedFiles(second))['hiscores.mvx'];
    await context.close();
    const {dir} = web.runSim(kSeed, tableScript('One'));
    web.runSim(kSeed, tableScript('Two'), dir);
    const desktop = fs.readFileSync(path.join(dir, 'hiscores.mvx'));
    assert.ok(desktop.includes('One') && desktop.includes('Two'), 'the runner did not keep both');
    assert.equal(stored.toString('latin1'), desktop.toString('latin1'));
});
