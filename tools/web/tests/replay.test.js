// A recording given to the page, from a file or in its address, replays in the page as the
// headless runner plays it, and a damaged one is refused with its line.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

const kSeed = 5;
// Keys at looks, a line longer than the keyboard buffer, a Pause in the fall and moves around it:
// a key at the wrong time, a lost one or a clock that ran on through the pause shows in the
// picture.
const kCommands = [
    'look 2', 'key Down', 'wait 400',
    'key' + ' Space'.repeat(17), 'wait 600',
    'key Enter', 'wait 700', 'key Left Left', 'wait 500',
    'key Pause', 'wait 1500', 'key Right', 'wait 300',
    'look 1', 'key Up', 'wait 400', 'key Right Right', 'wait 900',
];

function recording(commands) {
    return [`# morvex-recording ${web.tables.recordingVersion} seed ${kSeed}`,
            'file defkeys.mvx absent', 'file hiscores.mvx absent', ...commands].join('\n') + '\n';
}

async function replayOver(page) {
    await page.waitForSelector('#replaying[data-state="over"]', {timeout: 20000});
    // The last picture is drawn at the next animation frame.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

const runnersPicture = web.runSim(kSeed, [...kCommands, 'snap end']).pictures.end;

test('a recording in the page\'s address replays to the runner\'s last picture, saving nothing', async () => {
    // The page's worker would answer the address's request itself, out of the route's sight.
    const context = await session.browser.newContext({viewport: {width: 1280, height: 960}, serviceWorkers: 'block'});
    const page = await context.newPage();
    await page.route('**/recordings/game.txt', (route) => route.fulfill({body: recording(kCommands), contentType: 'text/plain'}));
    // The player's own key file, which the recording's absent one replaces.
    await page.goto(session.url);
    await web.waitForFirstPicture(page);
    await web.storeFile(page, 'defkeys.mvx', Buffer.from([0x4d, 0x4b, 0x50, 0x48, 0x39]));
    const before = await web.storedFiles(page);
    await page.goto(`${session.url}?replay=recordings/game.txt`);
    await replayOver(page);
    assert.equal(web.differences(await web.canvasIndices(page), runnersPicture), '');
    assert.deepEqual(await web.storedFiles(page), before);
    // Esc ends the replay, as the page says.
    await page.keyboard.press('Escape');
    const end = await web.programEnd(page);
    assert.equal(end.title, 'The replay has ended.');
    assert.equal(end.status, '0');
    await context.close();
});

test('a recording opened while a game is played replaces it and replays to the runner\'s picture', async () => {
    const {context, page} = await web.openGame(session, {seed: 9});
    await web.pressKeys(page, ['Enter']);
    await page.setInputFiles('#open-recording', {name: 'game.txt', mimeType: 'text/plain', buffer: Buffer.from(recording(kCommands))});
    await replayOver(page);
    assert.equal(web.differences(await web.canvasIndices(page), runnersPicture), '');
    // Keys other than Esc and Ctrl-Q do nothing in a replay; Ctrl-Q ends it.
    await web.pressKeys(page, ['Left', 'Down']);
    await page.waitForTimeout(200);
    assert.equal(web.differences(await web.canvasIndices(page), runnersPicture), '');
    await page.keyboard.press('Control+q');
    assert.equal((await web.programEnd(page)).status, '0');
    await context.close();
});

const kDamaged = [
    // [what, recording, the line refused]
    ['an unknown key', recording(['wait 400', 'key Enter', 'key Nonsense']), 6],
    ['a look without its key', recording(['wait 400', 'look 2', 'wait 100']), 6],
    ['a second header', recording(['wait 400']) + `# morvex-recording 3 seed 1\n`, 5],
];
for (const [what, text, line] of kDamaged) {
    test(`a recording with ${what} is refused with its line, and the game plays on`, async () => {
        const {context, page} = await web.openGame(session, {seed: kSeed});
        await page.setInputFiles('#open-recording', {name: 'bad.txt', mimeType: 'text/plain', buffer: Buffer.from(text)});
        await page.waitForSelector('#replay-refused:not([hidden])', {timeout: 10000});
        const shown = await page.textContent('#replay-refused');
        assert.match(shown, new RegExp(`line ${line}:`), shown);
        assert.ok(await page.isHidden('#replaying'));
        // Still the game, and the keyboard's: Enter on the options screen starts it.
        const options = await web.canvasIndices(page);
        await page.keyboard.press('Enter');
        await page.waitForTimeout(600);
        assert.notEqual(web.differences(await web.canvasIndices(page), options), '', 'Enter started no game');
        await context.close();
    });
}
