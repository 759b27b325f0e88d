// The page's picture against the headless runner's, and its shape on the page.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

// The spinners on both sides of the title turn with the clock; the rest of the options screen
// stands still.
const kSpinners = [[0, 0, 255, 39], [385, 0, 639, 39]];

const optionCases = [
    {name: 'as it opens', keys: []},
    {name: 'after the pointer moved and an option changed', keys: ['Down', 'Down', 'Space', 'Space']},
    {name: 'after the pointer wrapped round', keys: ['Up', 'Space', 'Up', 'Up', 'Space']},
];

for (const c of optionCases) {
    test(`the options screen ${c.name} is the runner's`, async () => {
        const seed = 11;
        const {context, page} = await web.openGame(session, {seed});
        await web.pressKeys(page, c.keys);
        await page.waitForTimeout(400);
        const shown = await web.canvasIndices(page);
        await context.close();
        const {pictures} = web.runSim(seed, ['wait 300', ...c.keys.map((k) => `key ${k}`), 'wait 400', 'snap options']);
        assert.equal(web.differences(shown, pictures.options, {except: kSpinners}), '');
    });
}

// Each piece is moved and dropped well within the time it takes to fall a row by itself, and the
// next keys come once the drop has reached the floor, so where each lands does not depend on
// time; the new piece at the top of the well may have fallen a row by itself.
const kPieces = [
    ['Left', 'Left', 'Left', 'Down'],
    ['Right', 'Right', 'Enter', 'Down'],
    ['Down'],
    ['Enter', 'Enter', 'Left', 'Down'],
    ['Right', 'Right', 'Right', 'Right', 'Down'],
    ['Enter', 'Right', 'Down'],
];
// Long enough for a drop from the top to the floor, 6 ms a row.
const kDropMs = 350;
const kWellTop = [230, 0, 409, 79];

test("a game's well after pieces were moved and dropped is the runner's", async () => {
    const seed = 5;
    const {context, page} = await web.openGame(session, {seed});
    await web.pressKeys(page, ['Enter']);
    await page.waitForTimeout(300);
    for (const keys of kPieces) {
        await web.pressKeys(page, keys);
        await page.waitForTimeout(kDropMs);
    }
    await page.waitForTimeout(100);
    const shown = await web.canvasIndices(page);
    await context.close();
    const script = ['wait 300', 'key Enter', 'wait 300'];
    for (const keys of kPieces) script.push(`key ${keys.join(' ')}`, `wait ${kDropMs}`);
    script.push('wait 100', 'snap game');
    const {pictures} = web.runSim(seed, script);
    // The pieces did land: the bottom rows of the well are not empty.
    const bottom = pictures.game.subarray(340 * web.kWidth + 230, 340 * web.kWidth + 410);
    assert.ok(bottom.some((c) => c !== 0), 'nothing landed at the bottom of the well');
    assert.equal(web.differences(shown, pictures.game, {except: [kWellTop]}), '');
});

const kPageSizes = [
    {width: 1280, height: 960},
    {width: 1920, height: 1080},
    {width: 700, height: 1000},
    {width: 500, height: 300},
];

for (const size of kPageSizes) {
    test(`the canvas keeps 4:3 as large as a ${size.width}x${size.height} page allows, centred`, async () => {
        const {context, page} = await web.openGame(session, {viewport: size});
        const box = await page.evaluate(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return {x: r.x, y: r.y, width: r.width, height: r.height};
        });
        await context.close();
        assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `${box.width}x${box.height} is not 4:3`);
        assert.ok(box.width <= size.width + 0.5 && box.height <= size.height + 0.5, 'larger than the page');
        assert.ok(Math.abs(box.width - size.width) <= 1 || Math.abs(box.height - size.height) <= 1,
                  'does not fill the page in either direction');
        assert.ok(Math.abs(box.x * 2 + box.width - size.width) <= 2, 'not centred across');
        assert.ok(Math.abs(box.y * 2 + box.height - size.height) <= 2, 'not centred down');
    });
}

test('the picture on the page is the canvas scaled by blocks, with no colour between two', async () => {
    const {context, page} = await web.openGame(session, {viewport: {width: 1280, height: 960}});
    await page.evaluate(() => { document.getElementById('tools').hidden = true; });
    await page.waitForTimeout(100);
    const indices = await web.canvasIndices(page);
    const shot = await page.screenshot({type: 'png'});
    await context.close();
    const {data, width, height} = await decodeRgbPng(shot);
    assert.equal(width, 1280);
    assert.equal(height, 960);
    const colours = new Map(web.kPalette.map((rgb, index) => [rgb, index]));
    let offPalette = 0;
    let mismatched = 0;
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
            const i = (y * width + x) * 4;
            const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
            const colour = colours.has(rgb) ? colours.get(rgb) : -1;
            if (colour < 0) ++offPalette;
            // Each pixel shows the block whose area holds its centre.
            const source = indices[Math.floor((y + 0.5) * 350 / height) * 640 +
                                   Math.floor((x + 0.5) * 640 / width)];
            if (colour !== source) ++mismatched;
        }
    assert.equal(offPalette, 0, 'colours blended between pixels');
    // Where a block edge falls is the browser's to round; nearly every pixel is its block's.
    assert.ok(mismatched < width * height / 100, `${mismatched} pixels are not their block's colour`);
});

// A screenshot as RGBA: the browser decodes it, so the tests need no image library.
async function decodeRgbPng(png) {
    const page = await session.browser.newPage();
    const result = await page.evaluate(async (base64) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + base64;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        const data = context.getImageData(0, 0, image.width, image.height).data;
        let binary = '';
        for (let i = 0; i < data.length; i += 0x8000)
            binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return {width: image.width, height: image.height, data: btoa(binary)};
    }, png.toString('base64'));
    await page.close();
    return {width: result.width, height: result.height, data: Buffer.from(result.data, 'base64')};
}

test('the canvas is drawn only when the picture changes, and at most once a display refresh', async () => {
    const {context, page} = await web.openGame(session);
    const framesIn = async (ms) => {
        const before = await page.evaluate(() => MorvexPage.picture.frames);
        const rafs = await page.evaluate((wait) => new Promise((resolve) => {
            let count = 0;
            const end = performance.now() + wait;
            const tick = () => {
                ++count;
                if (performance.now() < end) requestAnimationFrame(tick);
                else resolve(count);
            };
            requestAnimationFrame(tick);
        }), ms);
        return {drawn: await page.evaluate(() => MorvexPage.picture.frames) - before, rafs};
    };
    // The spinners turn every frame of the options screen, faster than the display refreshes.
    const spinning = await framesIn(1000);
    assert.ok(spinning.drawn > spinning.rafs / 2, `${spinning.drawn} pictures in ${spinning.rafs} refreshes`);
    assert.ok(spinning.drawn <= spinning.rafs + 1, `${spinning.drawn} pictures in ${spinning.rafs} refreshes`);
    // The high-score table stands still while it waits for a key.
    await page.keyboard.press('F1');
    await page.waitForTimeout(600);
    const still = await framesIn(1000);
    await context.close();
    assert.equal(still.drawn, 0);
});
