// A phone or a tablet: the page draws touch controls beside the picture, and a whole game is
// played with them alone, from the options screen through a name to the high-score table.
const assert = require('node:assert/strict');
const {test, before, after} = require('node:test');
const web = require('../driver.js');

let session;
before(async () => { session = await web.startSession(); });
after(async () => { await session.close(); });

const kSeed = 3;
const kDrops = 13;
const kDropMs = 350;
const kName = 'Tap';

const devices = [
    {name: 'a phone upright', viewport: {width: 390, height: 844}},
    {name: 'a phone on its side', viewport: {width: 844, height: 390}},
];

async function openOnTouch(viewport) {
    const context = await session.browser.newContext({viewport, hasTouch: true, isMobile: true});
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${session.url}?seed=${kSeed}`);
    await web.waitForFirstPicture(page);
    return {context, page, errors};
}

function overlaps(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

for (const device of devices) {
    test(`on ${device.name} every control is on the page beside the picture, none over it`, async () => {
        const {context, page} = await openOnTouch(device.viewport);
        const boxes = await page.evaluate(() => {
            const box = (e) => {
                const r = e.getBoundingClientRect();
                return {x: r.x, y: r.y, width: r.width, height: r.height};
            };
            return {
                screen: box(document.getElementById('screen')),
                buttons: Array.from(document.querySelectorAll('#touch button'), (b) => [b.textContent, box(b)]),
            };
        });
        await context.close();
        const {width, height} = device.viewport;
        assert.ok(Math.abs(boxes.screen.width * 3 - boxes.screen.height * 4) <= 4, 'the picture is not 4:3');
        assert.ok(boxes.screen.width >= width / 2, `the picture is only ${boxes.screen.width} px wide`);
        assert.equal(boxes.buttons.length, 15);
        for (const [label, box] of boxes.buttons) {
            assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.5 && box.y + box.height <= height + 0.5,
                      `${label} is off the page at ${JSON.stringify(box)}`);
            assert.ok(box.width >= 40 && box.height >= 40, `${label} is too small to touch`);
            assert.ok(!overlaps(box, boxes.screen), `${label} covers the picture`);
        }
    });

    test(`on ${device.name} a whole game is played by touch alone`, async () => {
        const {context, page, errors} = await openOnTouch(device.viewport);
        await page.tap('#touch button[data-key="Enter"]');
        await page.waitForTimeout(300);
        for (let i = 0; i < kDrops; ++i) {
            await page.tap('#touch button[data-play="2"]');  // the key file's drop
            await page.waitForTimeout(kDropMs);
        }
        await page.waitForTimeout(1000);
        await page.tap('#touch button[data-code="Space"]');  // ends the game-over banner
        await page.waitForTimeout(800);
        // The device's own keyboard, which reports no keys, only what it types.
        await page.tap('#keyboard');
        const focused = await page.evaluate(() => document.activeElement.id);
        await page.keyboard.insertText(kName + 'x');
        // A player thinks between keys: what the device typed does not repeat meanwhile.
        await page.waitForTimeout(1200);
        await page.evaluate(() => document.getElementById('type-in').dispatchEvent(
            new InputEvent('beforeinput', {inputType: 'deleteContentBackward', cancelable: true})));
        await page.waitForTimeout(1200);
        await page.tap('#touch button[data-key="Enter"]');
        await page.waitForTimeout(800);
        const shown = await web.canvasIndices(page);
        const stored = await web.storedFiles(page);
        await context.close();
        assert.deepEqual(errors, []);
        assert.equal(focused, 'type-in', 'the device keyboard has no field to type in');
        const script = ['wait 300', 'key Enter', 'wait 300'];
        for (let i = 0; i < kDrops; ++i) script.push('key Down', `wait ${kDropMs}`);
        script.push('wait 1000', 'key Space', 'wait 800', `type ${kName}x`, 'wait 1200', 'key Backspace', 'wait 1200',
                    'key Enter', 'wait 800', 'snap table');
        const {pictures, dir} = web.runSim(kSeed, script);
        assert.ok(stored['hiscores.mvx'].toString('latin1').startsWith(kName + ' '), 'the name was not saved');
        assert.deepEqual(stored['hiscores.mvx'], require('node:fs').readFileSync(require('node:path').join(dir, 'hiscores.mvx')));
        assert.equal(web.differences(shown, pictures.table), '');
    });
}

test('a touch control held down repeats as a held key does', async () => {
    const {context, page} = await openOnTouch(devices[0].viewport);
    // On the options screen: down for 1005 ms gives the PC's seven keystrokes.
    const box = await page.locator('#touch button[data-key="ArrowDown"]').boundingBox();
    const cdp = await context.newCDPSession(page);
    const point = [{x: box.x + box.width / 2, y: box.y + box.height / 2}];
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point});
    await page.waitForTimeout(1005);
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await page.waitForTimeout(400);
    const shown = await web.canvasIndices(page);
    await context.close();
    const script = ['wait 300', 'key Down', 'wait 500'];
    for (let i = 0; i < 6; ++i) script.push('key Down', 'wait 91.743');
    script.push('wait 400', 'snap options');
    const {pictures} = web.runSim(kSeed, script);
    assert.equal(web.differences(shown, pictures.options, {except: [[0, 0, 255, 39], [385, 0, 639, 39]]}), '');
});

test('a page without touch shows no touch controls', async () => {
    const {context, page} = await web.openGame(session);
    const hidden = await page.isHidden('#touch');
    await context.close();
    assert.equal(hidden, true);
});
