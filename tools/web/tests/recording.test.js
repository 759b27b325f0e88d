// A run in the page is recorded in the desktop's format: saved from the page, it replays in the
// headless runner to the page's pictures and files.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

const kSeed = 3;
const kDrops = 13;
const kDropMs = 350;

async function saveRecording(page, button) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    return fs.readFileSync(await download.path(), 'latin1');
}

// The commands of a recording after its start: the header and the files it carries.
function commandsOf(recording) {
    return recording.split('\n').filter((line) => line !== '' && !line.startsWith('#') && !line.startsWith('file '));
}

test('a game played in the page replays in the runner to the same table and the same file', async () => {
    const {context, page} = await web.openGame(session, {seed: kSeed});
    // Keys of every kind at times of every kind: moves, a turn, drops, a typed name, Backspace,
    // at the starting level whose pieces fall fastest, so that where a drop begins, and so its
    // score, depends on when its key came.
    await web.pressKeys(page, ['Down', 'Down', ...Array(9).fill('Space'), 'Up', 'Up']);
    await page.waitForTimeout(300);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(300);
    for (let i = 0; i < kDrops; ++i) {
        if (i % 4 === 1) await page.keyboard.press('ArrowLeft');
        if (i % 4 === 2) await page.keyboard.press('Enter');
        await page.keyboard.press('ArrowDown');
        await page.waitForTimeout(kDropMs);
    }
    await page.waitForTimeout(1500);
    await page.keyboard.press('x');
    await page.waitForTimeout(800);
    await page.keyboard.type('Pagx');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('e');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(800);
    const shown = await web.canvasIndices(page);
    const stored = (await web.storedFiles(page))['hiscores.mvx'];
    const recording = await saveRecording(page, '#save-recording');
    await context.close();

    assert.match(recording.split('\n')[0], new RegExp(`^# morvex-recording ${web.tables.recordingVersion} seed ${kSeed}$`));
    assert.ok(stored && stored.toString('latin1').startsWith('Page '), 'the game did not rank');
    // The runner takes the file as a recording, checked whole.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvex-web-recording-'));
    const file = path.join(dir, 'game.txt');
    fs.writeFileSync(file, recording, 'latin1');
    fs.mkdirSync(path.join(dir, 'run'));
    childProcess.execFileSync(process.env.MORVEX_SIM, ['--dir', path.join(dir, 'run'), file], {stdio: 'ignore'});
    assert.deepEqual(fs.readFileSync(path.join(dir, 'run', 'hiscores.mvx')), stored);
    // And its keys at their times give the page's picture.
    const {pictures} = web.runSim(kSeed, [...commandsOf(recording), 'wait 800', 'snap table']);
    assert.equal(web.differences(shown, pictures.table), '');
    fs.rmSync(dir, {recursive: true});
});

test('the end of the program offers the run\'s recording, which ends as the program did', async () => {
    const {context, page} = await web.openGame(session, {seed: kSeed});
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Space');
    await page.waitForTimeout(200);
    await page.keyboard.press('Control+q');
    const end = await web.programEnd(page);
    const recording = await saveRecording(page, '#end-recording');
    await context.close();
    const commands = commandsOf(recording);
    // The carried files: none yet but the table the first run created.
    assert.ok(recording.includes('\nfile defkeys.mvx absent\n'), recording);
    assert.deepEqual(commands.filter((c) => c.startsWith('key')), ['key Down', 'key Space', 'key Ctrl-Q']);
    assert.match(commands[commands.length - 1], /^wait [0-9.]+$/, 'no wait to the program\'s end');
    // Replayed, the program ends as it did in the page, with Ctrl-Q's status.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvex-web-recording-'));
    fs.writeFileSync(path.join(dir, 'game.txt'), recording, 'latin1');
    fs.mkdirSync(path.join(dir, 'run'));
    const run = childProcess.spawnSync(process.env.MORVEX_SIM, ['--dir', path.join(dir, 'run'), path.join(dir, 'game.txt')]);
    fs.rmSync(dir, {recursive: true});
    assert.equal(run.status, Number(end.status), String(run.stderr));
});
