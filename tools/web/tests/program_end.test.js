// The end of the program shown in the page, and the offer to start it again.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

test('Ctrl-Q on the options screen ends the program with status 1, the picture gone, and it starts again', async () => {
    const {context, page} = await web.openGame(session);
    await page.keyboard.press('Control+q');
    const end = await web.programEnd(page);
    assert.equal(end.title, 'You have left Morvex.');
    assert.equal(end.status, '1');
    assert.equal(end.output, '');
    assert.equal(end.canvasShown, false, 'the graphics screen is still shown after Ctrl-Q');
    // The program's files are as it left them: the default high scores only.
    const files = await web.storedFiles(page);
    assert.deepEqual(Object.keys(files), ['hiscores.mvx']);
    assert.equal(files['hiscores.mvx'].length, 330);
    // The offer to start again has the keyboard: Enter takes it, and a new run shows its options
    // screen.
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
    await web.waitForFirstPicture(page);
    assert.equal(await page.isHidden('#end'), true);
    assert.equal(await page.isVisible('#screen'), true);
    await context.close();
});

const fatalCases = [
    {
        name: 'a high-score file with a number that does not parse',
        file: Buffer.concat([Buffer.from('*** Morvex ***           '), Buffer.from('1x0\r\n1\r\n')]),
        message: 'Runtime error 106 at 0001:0158.\n',
        status: 106,
    },
];

for (const c of fatalCases) {
    test(`${c.name} ends the program at start-up with its run-time error`, async () => {
        const {context, page} = await web.openGame(session);
        await web.storeFile(page, 'hiscores.mvx', c.file);
        await page.reload();
        const end = await web.programEnd(page);
        assert.equal(end.output, c.message);
        assert.equal(end.title, 'Morvex had to stop, for the reason above.');
        assert.equal(end.status, String(c.status));
        // Nothing was written over the player's file.
        assert.deepEqual((await web.storedFiles(page))['hiscores.mvx'], c.file);
        await context.close();
    });
}

// A storage that took the first files and then takes no more: once the options screen is up,
// every write finds it full.
test('a save that the browser storage refuses after the start ends the program with the run-time error of a full disk', async () => {
    const {context, page} = await web.openGame(session);
    await page.evaluate(() => {
        IDBObjectStore.prototype.put = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    });
    // The key-bindings screen saves its file once the last key is chosen.
    await page.keyboard.press('F10');
    await page.waitForTimeout(400);
    for (const key of ['a', 'ArrowRight', 'Enter', 'ArrowDown', 'ArrowUp']) {
        await page.keyboard.press(key);
        await page.waitForTimeout(150);
    }
    const end = await web.programEnd(page);
    assert.equal(end.output, 'Runtime error 101 at 0001:02E8.\n');
    assert.equal(end.status, '101');
    assert.equal(end.title, 'Morvex had to stop, for the reason above.');
    await context.close();
});

test('a browser that gives the page no canvas to draw on ends the program as a machine without graphics', async () => {
    const context = await session.browser.newContext();
    await context.addInitScript(() => {
        HTMLCanvasElement.prototype.getContext = () => null;
    });
    const page = await context.newPage();
    await page.goto(`${session.url}?seed=3`);
    const end = await web.programEnd(page);
    assert.equal(end.output, 'Graphics not initialised: the page has no canvas to draw on\n');
    assert.equal(end.title, 'Morvex had to stop, for the reason above.');
    assert.equal(end.status, '1');
    await context.close();
});
