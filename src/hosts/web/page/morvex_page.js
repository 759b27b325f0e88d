// The page's side of the web host: the canvas, the keyboard, the program clock, the speaker, the
// files in the browser's storage and the end of the program. The game's C++ calls into
// MorvexPage; nothing here calls into the game, which takes keys and time when it asks for them.

var MorvexPage = (function () {
    'use strict';

    const kWidth = 640;
    const kHeight = 350;
    // 0xAABBGGRR for each colour index: the standard 16-colour palette as the canvas stores it.
    const kPalette = new Uint32Array([
        0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
        0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
    ].map((bgr) => (0xFF000000 | bgr) >>> 0));
    // Keydowns that the game has not taken yet; beyond this many the oldest wait in the browser.
    const kMaxQueuedKeys = 64;
    const kDirectory = '/morvex';
    const kDatabase = 'morvex';
    const kStore = 'files';

    const element = (id) => document.getElementById(id);

    // The program clock: milliseconds of the page's clock, less the time it was held: while the
    // page was hidden, and while the PC's Pause key held the program.
    const clock = {
        heldSinceMs: null,
        heldMs: 0,
        holds: new Set(),
        nowMs() {
            const now = this.heldSinceMs === null ? performance.now() : this.heldSinceMs;
            return now - this.heldMs;
        },
        nowUs() {
            return Math.floor(this.nowMs() * 1000);
        },
        held() {
            return this.holds.size > 0;
        },
        hold(reason) {
            this.holds.add(reason);
            if (this.heldSinceMs === null) this.heldSinceMs = performance.now();
        },
        release(reason) {
            this.holds.delete(reason);
            if (this.held() || this.heldSinceMs === null) return;
            this.heldMs += performance.now() - this.heldSinceMs;
            this.heldSinceMs = null;
        },
        hide() { this.hold('hidden'); },
        show() { this.release('hidden'); },
    };

    // The visual page on the canvas: what changed is converted at the next animation frame, so
    // the canvas is drawn at most once a display refresh, and not at all while nothing changes.
    const picture = {
        canvas: null,
        context: null,
        image: null,
        pixels: null,
        page: 0,
        dirty: null,
        frameAsked: false,
        frames: 0,
        open() {
            this.canvas = element('screen');
            this.context = this.canvas ? this.canvas.getContext('2d', {alpha: false}) : null;
            if (!this.context) return false;
            this.image = this.context.createImageData(kWidth, kHeight);
            this.pixels = new Uint32Array(this.image.data.buffer);
            this.canvas.hidden = false;
            return true;
        },
        close() {
            if (this.canvas) this.canvas.hidden = true;
            this.context = null;
        },
        changed(page, x1, y1, x2, y2) {
            this.page = page;
            const d = this.dirty;
            this.dirty = d ? {x1: Math.min(d.x1, x1), y1: Math.min(d.y1, y1),
                              x2: Math.max(d.x2, x2), y2: Math.max(d.y2, y2)}
                           : {x1, y1, x2, y2};
            if (!this.frameAsked) {
                this.frameAsked = true;
                requestAnimationFrame(() => this.draw());
            }
        },
        draw() {
            this.frameAsked = false;
            const r = this.dirty;
            this.dirty = null;
            if (!r || !this.context) return;
            const source = HEAPU8;
            for (let y = r.y1; y <= r.y2; ++y) {
                const row = y * kWidth;
                for (let x = r.x1; x <= r.x2; ++x)
                    this.pixels[row + x] = kPalette[source[this.page + row + x] & 15];
            }
            this.context.putImageData(this.image, 0, 0, r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
            ++this.frames;
        },
    };

    // The game's waits: a timer, a turn of the event loop, or the next key.
    const waiting = {
        channel: new MessageChannel(),
        current: null,
        wait(ms, wakeOnKey) {
            return new Promise((resolve) => {
                const waiter = {resolve, wakeOnKey, timer: null};
                this.current = waiter;
                if (ms > 0) waiter.timer = setTimeout(() => this.end(waiter), ms);
                else {
                    this.channel.port1.onmessage = () => this.end(waiter);
                    this.channel.port2.postMessage(0);
                }
            });
        },
        end(waiter) {
            if (this.current !== waiter) return;
            this.current = null;
            if (waiter.timer !== null) clearTimeout(waiter.timer);
            waiter.resolve();
        },
        keyArrived() {
            if (this.current && this.current.wakeOnKey) this.end(this.current);
        },
        // A hidden page's timers are held back by the browser, for as much as a minute: shown
        // again, the game looks at its clock at once rather than when its timer comes.
        shown() {
            if (this.current) this.end(this.current);
        },
    };

    // The speaker: an audio worklet that runs the desktop's tone stream. Browsers let a page
    // sound only after a key or a click, so the first key starts it; tones before are silent.
    const sound = {
        context: null,
        node: null,
        start() {
            if (this.context) return;
            const AudioContextClass = window.AudioContext || window.webkitAudioContext;
            if (!AudioContextClass) return;
            try {
                this.context = new AudioContextClass({sampleRate: 48000, latencyHint: 'interactive'});
            } catch (e) {
                return;
            }
            const source = new Blob([MorvexAssets.toneWorklet], {type: 'application/javascript'});
            const url = URL.createObjectURL(source);
            const wasm = Uint8Array.from(atob(MorvexAssets.toneWasm), (c) => c.charCodeAt(0));
            this.context.audioWorklet.addModule(url).then(() => {
                this.node = new AudioWorkletNode(this.context, 'morvex-tones', {
                    numberOfInputs: 0,
                    outputChannelCount: [1],
                    processorOptions: {wasm},
                });
                this.node.connect(this.context.destination);
                this.post({type: 'clock'});
                if (clock.held()) this.context.suspend();
            }).catch(() => {
                this.node = null;
            });
        },
        post(message) {
            if (!this.node) return;
            message.programUs = clock.nowUs();
            message.audioUs = this.context.currentTime * 1e6;
            this.node.port.postMessage(message);
        },
        setTone(atUs, hz) {
            this.post({type: 'tone', atUs, hz});
        },
        hide() {
            if (this.context) this.context.suspend();
        },
        show() {
            if (!this.context) return;
            this.context.resume().then(() => this.post({type: 'clock'}));
        },
    };

    // The keydowns, as the game's keyboard takes them. The Pause key holds the whole program, as
    // the PC's keyboard handler did, until the next key press, which it swallows: the game sees
    // neither, and its clock and sound stand still meanwhile.
    const keys = {
        queue: [],
        leftAlt: false,
        paused: false,
        // Shift, Ctrl, Alt and the like alone press no key of their own, and repeats are no press.
        endsPause(e) {
            return !e.repeat && !['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
                                  'NumLock', 'ScrollLock'].includes(e.key);
        },
        pauseKey(e) {
            if (this.paused) {
                if (!this.endsPause(e)) return true;
                this.paused = false;
                clock.release('pause');
                if (!document.hidden) sound.show();
                waiting.shown();
                return true;
            }
            if (e.code !== 'Pause' && e.key !== 'Pause') return false;
            this.paused = true;
            clock.hold('pause');
            sound.hide();
            return true;
        },
        next() {
            return this.queue.shift();
        },
        // The keys that the page keeps for the game instead of scrolling, leaving or searching
        // it; the browser keeps reloading, its full screen, its tools and its own Ctrl keys.
        keptForTheGame(e) {
            if (e.metaKey) return false;
            if (e.ctrlKey) return e.key === 'q' || e.key === 'Q' || e.key === 's' || e.key === 'S';
            if (e.key === 'F5' || e.key === 'F11' || e.key === 'F12') return false;
            return true;
        },
        down(e) {
            if (e.code === 'AltLeft') this.leftAlt = true;
            if (ended) return;
            if (this.pauseKey(e)) {
                e.preventDefault();
                return;
            }
            sound.start();
            if (this.keptForTheGame(e)) e.preventDefault();
            if (this.queue.length >= kMaxQueuedKeys) return;
            this.queue.push({key: e.key, code: e.code, ctrl: e.ctrlKey,
                             leftAlt: e.altKey && this.leftAlt, repeat: e.repeat});
            waiting.keyArrived();
        },
        up(e) {
            if (e.code === 'AltLeft') this.leftAlt = false;
        },
    };

    // The two files: loaded from the browser's storage into the game's directory before the
    // program starts, and each saved file written through as soon as the save is complete.
    const storage = {
        database: null,
        open() {
            return new Promise((resolve, reject) => {
                const request = indexedDB.open(kDatabase, 1);
                request.onupgradeneeded = () => request.result.createObjectStore(kStore);
                request.onsuccess = () => resolve(request.result);
                request.onerror = () => reject(request.error);
            });
        },
        readAll(database) {
            return new Promise((resolve, reject) => {
                const files = [];
                const request = database.transaction(kStore, 'readonly').objectStore(kStore)
                    .openCursor();
                request.onsuccess = () => {
                    const cursor = request.result;
                    if (!cursor) return resolve(files);
                    files.push({name: String(cursor.key), bytes: new Uint8Array(cursor.value)});
                    cursor.continue();
                };
                request.onerror = () => reject(request.error);
            });
        },
        // Without storage (a browser that refuses it) the game starts with no files, and its
        // first save ends it with a run-time error, as a directory it cannot write to would.
        async load() {
            FS.mkdir(kDirectory);
            try {
                this.database = await this.open();
                for (const file of await this.readAll(this.database))
                    if (/^[^/]+$/.test(file.name)) FS.writeFile(kDirectory + '/' + file.name, file.bytes);
            } catch (e) {
                this.database = null;
            }
        },
        // 0 once the file is stored, 1 when the storage is full, 2 when it failed otherwise.
        store(path) {
            return new Promise((resolve) => {
                if (!this.database) return resolve(2);
                let bytes;
                try {
                    bytes = FS.readFile(path);
                } catch (e) {
                    return resolve(2);
                }
                const name = path.slice(path.lastIndexOf('/') + 1);
                let transaction;
                try {
                    transaction = this.database.transaction(kStore, 'readwrite', {durability: 'strict'});
                    transaction.objectStore(kStore).put(bytes, name);
                } catch (e) {
                    return resolve(e && e.name === 'QuotaExceededError' ? 1 : 2);
                }
                const failed = () => {
                    const error = transaction.error;
                    resolve(error && error.name === 'QuotaExceededError' ? 1 : 2);
                };
                transaction.oncomplete = () => resolve(0);
                transaction.onerror = failed;
                transaction.onabort = failed;
            });
        },
    };

    let ended = false;
    let printed = '';

    function showEnd(title) {
        ended = true;
        sound.hide();
        element('end-title').textContent = title;
        element('end-output').textContent = printed.replace(/\r\n/g, '\n');
        element('end-output').hidden = printed === '';
        element('end').hidden = false;
        element('again').focus();
    }

    function toggleFullScreen() {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        else document.documentElement.requestFullscreen().catch(() => {});
    }

    // The seed of a game given to the page (?seed=N) replaces the time of day, so that a test or
    // a player can have the same game again.
    function seed() {
        const given = new URLSearchParams(location.search).get('seed');
        if (given !== null && /^\d{1,10}$/.test(given) && Number(given) <= 0xFFFFFFFF)
            return Number(given);
        return (Date.now() * 1000) % 0x100000000;
    }

    document.addEventListener('visibilitychange', () => {
        if (document.hidden) {
            clock.hide();
            sound.hide();
        } else {
            clock.show();
            if (!ended && !clock.held()) sound.show();
            waiting.shown();
        }
    });
    if (document.hidden) clock.hide();
    window.addEventListener('keydown', (e) => keys.down(e));
    window.addEventListener('keyup', (e) => keys.up(e));
    window.addEventListener('blur', () => { keys.leftAlt = false; });
    window.addEventListener('DOMContentLoaded', () => {
        element('fullscreen').addEventListener('click', () => {
            toggleFullScreen();
            element('fullscreen').blur();
        });
        element('again').addEventListener('click', () => location.reload());
    });

    Module['preRun'] = (Module['preRun'] || []).concat([() => {
        addRunDependency('morvex-files');
        storage.load().then(() => removeRunDependency('morvex-files'));
    }]);
    Module['onAbort'] = (what) => showEnd('Morvex stopped: ' + what);

    return {
        clock,
        picture,
        sound,
        keys,
        storage,
        seed,
        toggleFullScreen,
        openCanvas: () => picture.open(),
        closeCanvas: () => picture.close(),
        wait: (ms, wakeOnKey) => waiting.wait(ms, wakeOnKey),
        output(text) {
            printed += text;
        },
        showEnd(status) {
            showEnd('Morvex has ended (exit status ' + status + ').');
        },
    };
})();
