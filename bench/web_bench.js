// The web version's figures in headless Chromium: the bytes a player's browser fetches, the time
// from navigation to the options screen's first picture, the processor time of the browser's
// processes on the options screen and while a piece falls, and the time from a key to the canvas
// that shows it. Writes them as a section of the benchmark report.
//   node bench/web_bench.js PAGE_DIR REPORT.md
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [pageDir, reportPath] = process.argv.slice(2);
if (!pageDir || !reportPath) {
    console.error('usage: node bench/web_bench.js PAGE_DIR REPORT.md');
    process.exit(2);
}
process.env.MORVEX_PAGE_DIR = pageDir;
process.env.MORVEX_SIM = process.env.MORVEX_SIM || 'unused';
const web = require('../tools/web/driver.js');

const kRuns = 5;
const kCpuSeconds = 5;
const kCpuRounds = 3;
const kKeys = 20;
const kTicksPerSecond = 100;  // the kernel's clock ticks in /proc/PID/stat

// Every paint of the canvas and every animation frame, stamped on the page's clock.
function instrument() {
    window.benchPuts = [];
    window.benchFrames = [];
    window.benchKeys = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.benchPuts.push(performance.now());
        return put.apply(this, args);
    };
    const frame = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => frame((t) => {
        window.benchFrames.push(performance.now());
        callback(t);
    });
    window.addEventListener('keydown', (e) => window.benchKeys.push(e.timeStamp), true);
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// The processor time, in clock ticks, of a process and all that it started.
function cpuTicksOfTree(rootPid) {
    const children = new Map();
    const ticks = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        } catch (e) {
            continue;
        }
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const parent = Number(fields[1]);
        ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
        if (!children.has(parent)) children.set(parent, []);
        children.get(parent).push(Number(entry));
    }
    let total = 0;
    const stack = [rootPid];
    while (stack.length) {
        const pid = stack.pop();
        total += ticks.get(pid) || 0;
        stack.push(...(children.get(pid) || []));
    }
    return total;
}

async function cpuShare(browserPid, page) {
    const before = cpuTicksOfTree(browserPid);
    await page.waitForTimeout(kCpuSeconds * 1000);
    return (cpuTicksOfTree(browserPid) - before) / kTicksPerSecond / kCpuSeconds * 100;
}

async function main() {
    let bytes = 0;
    const files = [];
    // What a first visit fetches: the page's own files and its small icon (the worker keeps
    // copies of these, and the rest of the icons are for installing).
    const fetched = fs.readdirSync(pageDir).filter((name) => fs.statSync(path.join(pageDir, name)).isFile());
    for (const name of [...fetched.sort(), 'icons/morvex-32.png']) {
        const data = fs.readFileSync(path.join(pageDir, name));
        const gzipped = zlib.gzipSync(data, {level: 9}).length;
        files.push(`${name} ${data.length} (${gzipped} gzipped)`);
        bytes += gzipped;
    }

    const session = await web.startSession();
    const firstPictures = [];
    for (let run = 0; run < kRuns; ++run) {
        const context = await session.browser.newContext({viewport: {width: 1280, height: 960}});
        await context.addInitScript(instrument);
        const page = await context.newPage();
        await page.goto(`${session.url}?seed=3`);
        await web.waitForFirstPicture(page);
        firstPictures.push(await page.evaluate(() => window.benchPuts[0]));
        await context.close();
    }

    const rootPid = findBrowserPid();
    // For scale, the floors: a bare canvas of the same size and place that changes the spinners'
    // strip at every display refresh and nothing else, as the options screen does; and one that
    // puts a falling piece's rectangle a few times a second, as a game does. The machine's
    // processor time moves from one few seconds to the next, so the game and its floors take
    // turns, round after round, and each figure is the median of its rounds.
    const bare = [], bareFalling = [], options = [], falling = [];
    for (let round = 0; round < kCpuRounds; ++round) {
        bare.push(await floorCpu(session, rootPid, 'requestAnimationFrame(draw);', 590, 31));
        bareFalling.push(await floorCpu(session, rootPid, 'setTimeout(draw, 250);', 90, 60));
        const game = await gameCpu(session, rootPid);
        options.push(game.options);
        falling.push(game.falling);
    }
    const bareCpu = median(bare), bareFallingCpu = median(bareFalling);
    const optionsCpu = median(options), fallingCpu = median(falling);

    const context = await session.browser.newContext({viewport: {width: 1280, height: 960}});
    await context.addInitScript(instrument);
    const page = await context.newPage();
    await page.goto(`${session.url}?seed=3`);
    await web.waitForFirstPicture(page);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(500);

    // Keys in play: each Left or Right moves the piece, which the next animation frame shows.
    await page.evaluate(() => {
        window.benchKeys = [];
        window.benchPuts = [];
        window.benchFrames = [];
    });
    const latencies = [];
    let atNextFrame = 0;
    for (let i = 0; i < kKeys; ++i) {
        await page.keyboard.press(i % 2 ? 'ArrowRight' : 'ArrowLeft');
        await page.waitForTimeout(80);
    }
    const {keys, puts, frames} = await page.evaluate(() => ({
        keys: window.benchKeys, puts: window.benchPuts, frames: window.benchFrames}));
    for (const key of keys) {
        const shown = puts.find((t) => t >= key);
        if (shown === undefined) continue;
        latencies.push(shown - key);
        const frame = frames.find((t) => t >= key);
        if (frame !== undefined && shown - frame < 1) ++atNextFrame;
    }
    await context.close();
    await session.close();

    const figures = {
        bytes, files, firstPictureMs: median(firstPictures), optionsCpu, fallingCpu, bareCpu, bareFallingCpu,
        keyMs: median(latencies), keyMaxMs: Math.max(...latencies), atNextFrame, keys: latencies.length,
    };
    writeReport(figures);
    console.log(JSON.stringify(figures));
}

// The processor time of the whole browser (its own process, the page's, the GPU's) on the game's
// options screen, then while the first piece of a game falls.
async function gameCpu(session, rootPid) {
    const context = await session.browser.newContext({viewport: {width: 1280, height: 960}});
    await context.addInitScript(instrument);
    const page = await context.newPage();
    await page.goto(`${session.url}?seed=3`);
    await web.waitForFirstPicture(page);
    await page.waitForTimeout(1000);
    const options = await cpuShare(rootPid, page);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(500);
    const falling = await cpuShare(rootPid, page);
    await context.close();
    return {options, falling};
}

// The processor share of a bare canvas at the game's size and place that puts a width x height
// rectangle each time again schedules it.
async function floorCpu(session, rootPid, again, width, height) {
    const bare = await session.browser.newContext({viewport: {width: 1280, height: 960}});
    const page = await bare.newPage();
    await page.setContent(`<body style="margin:0;background:#000">
        <canvas id="c" width="640" height="350"
                style="width:1280px;height:960px;image-rendering:pixelated"></canvas><script>
        const context = document.getElementById('c').getContext('2d', {alpha: false});
        const strip = context.createImageData(${width}, ${height});
        let frame = 0;
        const draw = () => {
            strip.data.fill(++frame & 1 ? 255 : 0);
            context.putImageData(strip, 25, 5);
            ${again}
        };
        requestAnimationFrame(draw);
        </script>`);
    await page.waitForTimeout(1000);
    const share = await cpuShare(rootPid, page);
    await bare.close();
    return share;
}

// playwright-core starts Chromium as a child of this process.
function findBrowserPid() {
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8');
            if (parent === process.pid && command.includes('chromium')) return Number(entry);
        } catch (e) {
            // gone meanwhile
        }
    }
    throw new Error('the browser process was not found');
}

const kBegin = '<!-- web version: begin -->';
const kEnd = '<!-- web version: end -->';

function writeReport(f) {
    const goal = (met) => (met ? 'met' : 'missed');
    const section = [
        kBegin,
        '## The web version',
        '',
        'Measured by `bench/web_bench.js` (run by `./bench/run`) in Debian\'s Chromium, headless,',
        'with software rendering, at a 1280x960 page; the page served from this machine.',
        '',
        '| Figure | Value | Goal |',
        '|---|---|---|',
        `| Bytes fetched, gzipped: ${f.files.join(', ')} | ${(f.bytes / 1024).toFixed(1)} KB | under 100 KB: ${goal(f.bytes < 100 * 1024)} |`,
        `| Navigation to the options screen's first picture, median of ${kRuns} | ${f.firstPictureMs.toFixed(0)} ms | under 250 ms: ${goal(f.firstPictureMs < 250)} |`,
        `| Processor time of the browser's processes on the options screen | ${f.optionsCpu.toFixed(1)}% of a core | |`,
        `| The same against its floor, medians of ${kCpuRounds} rounds taken in turn | ${(f.optionsCpu / f.bareCpu).toFixed(2)} times | within 1.15: ${goal(f.optionsCpu <= 1.15 * f.bareCpu)} |`,
        `| Processor time of the browser's processes while a piece falls | ${f.fallingCpu.toFixed(1)}% of a core | |`,
        `| The same against its floor, medians of ${kCpuRounds} rounds taken in turn | ${(f.fallingCpu / f.bareFallingCpu).toFixed(2)} times | within 1.5: ${goal(f.fallingCpu <= 1.5 * f.bareFallingCpu)} |`,
        `| Key to canvas in play, median (worst) of ${f.keys} | ${f.keyMs.toFixed(1)} ms (${f.keyMaxMs.toFixed(1)} ms) | |`,
        `| Keys shown at the first animation frame after them | ${f.atNextFrame} of ${f.keys} | all: ${goal(f.atNextFrame === f.keys)} |`,
        '',
        'The options screen redraws its spinners at every display refresh; headless Chromium paints',
        'the scaled canvas in software, which a browser with a graphics card leaves to it. The floors:',
        `a bare canvas of the same size whose spinners' strip changes at every refresh, and nothing`,
        `else, costs ${f.bareCpu.toFixed(1)}% of a core here; one that puts a piece's rectangle four`,
        `times a second ${f.bareFallingCpu.toFixed(1)}%.`,
        kEnd,
        '',
    ].join('\n');
    let report = fs.existsSync(reportPath) ? fs.readFileSync(reportPath, 'utf8') : '';
    const begin = report.indexOf(kBegin);
    const end = report.indexOf(kEnd);
    if (begin >= 0 && end > begin) report = report.slice(0, begin) + report.slice(end + kEnd.length + 1);
    if (report && !report.endsWith('\n')) report += '\n';
    fs.writeFileSync(reportPath, report + (report ? '\n' : '') + section);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
