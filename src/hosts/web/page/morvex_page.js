// SPDX-License-Identifier: GPL-2.0-or-later
// The page's side of the web host: the canvas, the page's events, the speaker, the files in the
// browser's storage, the touch controls and the end of the program. The game's C++ calls into
// MorvexPage and makes of the events what the desktop would; nothing here calls into the game,
// which takes events and time when it asks for them.

var MorvexPage = (function () {
    'use strict';

    const kWidth = 640;
    const kHeight = 350;
    // 0xAABBGGRR for each colour index, as the canvas stores it, from the game's palette.
    const kPalette = new Uint32Array(MorvexTables.paletteRgb.map(
        (rgb) => (0xFF000000 | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >>> 16)) >>> 0));
    // Events that the game has not taken yet; beyond this many new ones are dropped, as the
    // game's own buffer of 15 would drop them.
    const kMaxQueuedEvents = 64;
    const kDirectory = '/morvex';
    const kDatabase = 'morvex';
    const kStore = 'files';
    const kRecordingPath = '/morvex-recording.txt';
    // A speaker silent this long rests its audio graph, which otherwise costs the processor as
    // much when it renders silence as when it sounds.
    const kRestAfterMs = 250;

    const element = (id) => document.getElementById(id);
    let ended = false;
    let printed = '';

    // What the page says beside the picture, each thing once.
    const notices = {
        said: new Set(),
        say(id, text) {
            if (this.said.has(id)) return;
            this.said.add(id);
            const item = document.createElement('li');
            item.dataset.notice = id;
            item.textContent = text;
            element('notices').appendChild(item);
            element('notices').hidden = false;
        },
    };

    // The program clock as the game's host keeps it: the page's clock less the time the program
    // was held, which the host tells the page each time a hold begins or ends.
    const clock = {
        offsetUs: 0,
        heldAtUs: null,
        wallUs() {
            return Math.floor(performance.now() * 1000);
        },
        nowUs() {
            return this.heldAtUs === null ? this.wallUs() - this.offsetUs : this.heldAtUs;
        },
        held() {
            return this.heldAtUs !== null;
        },
        follow(programUs, held) {
            this.heldAtUs = held ? programUs : null;
            if (!held) this.offsetUs = this.wallUs() - programUs;
        },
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

    // The page's events for the game's host, in the order they came, each stamped with the page's
    // clock; the host makes of them what the desktop would.
    const events = {
        queue: [],
        kinds: {keydown: 1, keyup: 2, hidden: 3, shown: 4, blur: 5, focus: 6, text: 7,
                playdown: 8, playup: 9, paddown: 10, padup: 11, offer: 12},
        push(type, fields = {}) {
            if (ended || this.queue.length >= kMaxQueuedEvents) return;
            this.queue.push(Object.assign({kind: this.kinds[type], atUs: clock.wallUs()}, fields));
            waiting.arrived();
        },
        next() {
            return this.queue.shift();
        },
    };

    // The game's waits: a timer that wakes at the time the host names, or the page's next event.
    // While a controller is plugged in, its buttons are looked at every display refresh.
    const waiting = {
        current: null,
        wait(ms) {
            return new Promise((resolve) => {
                if (events.queue.length > 0) return resolve();
                const waiter = {resolve, timer: null, frame: null};
                this.current = waiter;
                waiter.timer = setTimeout(() => this.end(waiter), ms);
                if (gamepads.plugged()) {
                    const look = () => {
                        gamepads.poll();
                        if (this.current === waiter) waiter.frame = requestAnimationFrame(look);
                    };
                    waiter.frame = requestAnimationFrame(look);
                }
            });
        },
        end(waiter) {
            if (this.current !== waiter) return;
            this.current = null;
            clearTimeout(waiter.timer);
            if (waiter.frame !== null) cancelAnimationFrame(waiter.frame);
            waiter.resolve();
        },
        arrived() {
            if (this.current) this.end(this.current);
        },
    };

    // Controllers in the browser's standard mapping: each button's and the left stick's changes
    // go to the host, which maps them as the desktop maps a controller.
    const gamepads = {
        pressed: new Map(),
        any: false,
        plugged() {
            return this.any;
        },
        poll() {
            if (!navigator.getGamepads) return;
            const seen = new Set();
            for (const pad of navigator.getGamepads()) {
                if (!pad || !pad.connected) continue;
                const states = pad.buttons.map((b) => b.pressed);
                // The left stick as four buttons past the buttons, pushed past half way.
                const x = pad.axes.length > 0 ? pad.axes[0] : 0;
                const y = pad.axes.length > 1 ? pad.axes[1] : 0;
                states.push(y < -0.5, y > 0.5, x < -0.5, x > 0.5);
                states.forEach((down, index) => {
                    const code = pad.index + ':' + index;
                    seen.add(code);
                    if (down === (this.pressed.get(code) || false)) return;
                    this.pressed.set(code, down);
                    events.push(down ? 'paddown' : 'padup',
                                {key: String(index < pad.buttons.length ? index : 100 + index - pad.buttons.length),
                                 code});
                });
            }
            // A controller unplugged lets its buttons go.
            this.pressed.forEach((down, code) => {
                if (seen.has(code)) return;
                this.pressed.delete(code);
                if (down) events.push('padup', {key: '', code});
            });
        },
    };
    window.addEventListener('gamepadconnected', () => {
        gamepads.any = true;
        gamepads.poll();
        waiting.arrived();
    });
    window.addEventListener('gamepaddisconnected', () => {
        gamepads.poll();
        gamepads.any = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).some((p) => p && p.connected);
    });

    // The speaker: an audio worklet that runs the desktop's tone stream. Browsers let a page
    // sound only after a key or a tap, so the first one starts it; tones before are silent. A
    // browser without audio worklets, or without sound, plays the game silently.
    const sound = {
        context: null,
        node: null,
        failed: false,
        sounding: false,
        restTimer: null,
        unavailable() {
            this.failed = true;
            this.context = null;
            this.node = null;
            notices.say('sound', 'This browser gives the page no sound: the game plays silently.');
        },
        start() {
            if (this.context || this.failed) return;
            try {
                const AudioContextClass = window.AudioContext || window.webkitAudioContext;
                if (!AudioContextClass || typeof AudioWorkletNode === 'undefined') throw new Error('no worklet');
                this.context = new AudioContextClass({sampleRate: 48000, latencyHint: 'interactive'});
                if (!this.context.audioWorklet) throw new Error('no worklet');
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
                    this.follow();
                }).catch(() => this.unavailable());
            } catch (e) {
                this.unavailable();
            }
        },
        post(message) {
            if (!this.node) return;
            message.programUs = clock.nowUs();
            message.audioUs = this.context.currentTime * 1e6;
            this.node.port.postMessage(message);
        },
        // 'held' while the program stands, 'resting' while silent, else 'running'.
        state() {
            if (clock.held() || ended) return 'held';
            return this.sounding || this.restTimer !== null ? 'running' : 'resting';
        },
        // Runs the audio graph or suspends it, as the program and its tones want.
        follow() {
            if (!this.context) return;
            if (this.state() === 'running') {
                if (this.context.state !== 'running')
                    this.context.resume().then(() => this.post({type: 'clock'})).catch(() => {});
            } else if (this.context.state === 'running') {
                this.context.suspend().catch(() => {});
            }
        },
        setTone(atUs, hz) {
            // A tone resumes the graph as it is set, before its time comes; silence rests it a
            // while after it began. The game silences a silent speaker again and again: only
            // the first silence counts.
            this.post({type: 'tone', atUs, hz});
            const wasSounding = this.sounding;
            this.sounding = hz !== 0;
            if (this.sounding || wasSounding) {
                if (this.restTimer !== null) clearTimeout(this.restTimer);
                this.restTimer = null;
            }
            if (!this.sounding && wasSounding) {
                const silentInMs = Math.max(0, (atUs - clock.nowUs()) / 1000) + kRestAfterMs;
                this.restTimer = setTimeout(() => {
                    this.restTimer = null;
                    this.follow();
                }, silentInMs);
            }
            this.follow();
        },
    };

    // The browser's keys, forwarded to the host as they come. The page keeps the game's keys
    // from the browser: it would scroll, leave or search the page with them.
    const keys = {
        leftAlt: false,
        keptForTheGame(e) {
            if (e.metaKey) return false;
            if (e.ctrlKey && !e.getModifierState('AltGraph'))
                return e.key === 'q' || e.key === 'Q' || e.key === 's' || e.key === 'S';
            if (e.key === 'F5' || e.key === 'F11' || e.key === 'F12') return false;
            return true;
        },
        down(e) {
            if (e.code === 'AltLeft') this.leftAlt = true;
            if (ended) return;
            // A phone's keyboard names no key: what it types comes as the field's input.
            if (e.key === 'Unidentified' || e.key === 'Process' || e.isComposing) return;
            sound.start();
            if (this.keptForTheGame(e)) e.preventDefault();
            events.push('keydown', {key: e.key, code: e.code, ctrl: e.ctrlKey,
                                    leftAlt: e.altKey && this.leftAlt,
                                    altGraph: e.getModifierState('AltGraph'), repeat: e.repeat});
        },
        up(e) {
            if (e.code === 'AltLeft') this.leftAlt = false;
            events.push('keyup', {key: e.key, code: e.code});
        },
    };

    // The two files: loaded from the browser's storage into the game's directory before the
    // program starts, and each saved file written through as soon as the save is complete. A
    // browser that refuses the page its storage (a private window, storage turned off, no room)
    // lets the game play and keep nothing, and the page says so.
    const storage = {
        database: null,
        refused: false,
        release: null,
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
        write(name, bytes) {
            return new Promise((resolve, reject) => {
                const transaction = this.database.transaction(kStore, 'readwrite', {durability: 'strict'});
                if (bytes === null) transaction.objectStore(kStore).delete(name);
                else transaction.objectStore(kStore).put(bytes, name);
                transaction.oncomplete = () => resolve();
                transaction.onerror = () => reject(transaction.error);
                transaction.onabort = () => reject(transaction.error);
            });
        },
        async load() {
            FS.mkdir(kDirectory);
            try {
                this.database = await this.open();
                for (const file of await this.readAll(this.database))
                    if (/^[^/.][^/]*$/.test(file.name)) FS.writeFile(kDirectory + '/' + file.name, file.bytes);
                // A storage that opens may still keep nothing: one byte tells.
                await this.write('.probe', new Uint8Array(1));
                await this.write('.probe', null);
            } catch (e) {
                this.database = null;
                this.refused = true;
                notices.say('storage', 'This browser keeps nothing for this page: you can play, ' +
                            'but your high scores and keys will not be kept.');
            }
        },
        read(name) {
            return new Promise((resolve, reject) => {
                const request = this.database.transaction(kStore, 'readonly').objectStore(kStore).get(name);
                request.onsuccess = () => resolve(request.result === undefined ? null : new Uint8Array(request.result));
                request.onerror = () => reject(request.error);
            });
        },
        // A save is about to read the file it will add to: under the lock that every tab of the
        // game takes for it, the file becomes what the storage holds now, which another tab may
        // have saved since this one loaded it.
        async lockAndRefresh(path) {
            if (!this.database) return;
            if (navigator.locks) {
                await new Promise((acquired) => navigator.locks.request('morvex-files', () => new Promise((release) => {
                    this.release = release;
                    acquired();
                })));
            }
            try {
                const bytes = await this.read(path.slice(path.lastIndexOf('/') + 1));
                if (bytes) FS.writeFile(path, bytes);
            } catch (e) {
                // The file as this tab has it: a storage that fails now fails the save itself.
            }
        },
        unlock() {
            if (this.release) this.release();
            this.release = null;
        },
        // 0 once the file is stored, 1 when the storage is full, 2 when it failed otherwise.
        async store(path) {
            if (this.refused) return 0;
            if (!this.database) return 2;
            const name = path.slice(path.lastIndexOf('/') + 1);
            try {
                await this.write(name, FS.readFile(path));
                return 0;
            } catch (e) {
                return e && e.name === 'QuotaExceededError' ? 1 : 2;
            }
        },
    };

    // The touch controls, for a device with a touch screen: the keys of the menus and the play
    // keys of the key file, each held as long as the finger stays on it, and the device's own
    // keyboard for a name.
    const touch = {
        wanted() {
            return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
        },
        setUp() {
            if (!this.wanted()) return;
            document.body.classList.add('touch');
            element('touch').hidden = false;
            for (const button of document.querySelectorAll('#touch button[data-key], #touch button[data-play]')) {
                let down = false;
                const press = (e) => {
                    e.preventDefault();
                    if (down) return;
                    down = true;
                    sound.start();
                    if (button.dataset.play !== undefined) events.push('playdown', {code: button.dataset.play});
                    else events.push('keydown', {key: button.dataset.key, code: button.dataset.code || button.dataset.key});
                };
                const release = (e) => {
                    e.preventDefault();
                    if (!down) return;
                    down = false;
                    if (button.dataset.play !== undefined) events.push('playup', {code: button.dataset.play});
                    else events.push('keyup', {key: button.dataset.key, code: button.dataset.code || button.dataset.key});
                };
                button.addEventListener('pointerdown', press);
                button.addEventListener('pointerup', release);
                button.addEventListener('pointercancel', release);
                button.addEventListener('pointerleave', release);
                button.addEventListener('contextmenu', (e) => e.preventDefault());
            }
            const field = element('type-in');
            element('keyboard').addEventListener('click', () => {
                sound.start();
                field.focus();
            });
            // The device's keyboard reports what it typed and no key held: each is a press and
            // its release at once.
            const tap = (key) => {
                events.push('keydown', {key, code: ''});
                events.push('keyup', {key, code: ''});
            };
            field.addEventListener('beforeinput', (e) => {
                e.preventDefault();
                if (e.inputType === 'deleteContentBackward') tap('Backspace');
                else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') tap('Enter');
                else if (e.data)
                    for (const character of e.data) events.push('text', {key: character});
            });
        },
    };

    // A recording to replay, opened from a file or named in the page's address (?replay=URL, of
    // this page's own site): the page hands its bytes to the game's host, which reads it as the
    // runner does and replays it, or refuses it with the line at fault.
    const replay = {
        offered: null,
        replaying: false,
        offer(bytes) {
            this.offered = bytes;
            events.push('offer');
        },
        offeredSize() {
            return this.offered === null ? -1 : this.offered.length;
        },
        takeOffered(into) {
            HEAPU8.set(this.offered, into);
            this.offered = null;
        },
        refused(line, reason) {
            const where = line > 0 ? `line ${line}: ` : '';
            const box = element('replay-refused');
            box.textContent = `This recording cannot be replayed: ${where}${reason}`;
            box.dataset.line = String(line);
            box.hidden = false;
        },
        started() {
            this.replaying = true;
            element('replay-refused').hidden = true;
            const box = element('replaying');
            box.textContent = 'Replaying a recording: Esc or Ctrl-Q ends it.';
            box.dataset.state = 'playing';
            box.hidden = false;
        },
        over() {
            const box = element('replaying');
            box.textContent = 'The recording is over: Esc or Ctrl-Q ends the replay.';
            box.dataset.state = 'over';
        },
        // The address's recording, fetched before the program starts.
        async fromAddress() {
            const given = new URLSearchParams(location.search).get('replay');
            if (given === null) return;
            try {
                const url = new URL(given, location.href);
                if (url.origin !== location.origin) throw new Error('it is not on this page\'s site');
                const response = await fetch(url);
                if (!response.ok) throw new Error(`the server answered ${response.status}`);
                this.offered = new Uint8Array(await response.arrayBuffer());
            } catch (e) {
                this.refused(0, `${given} cannot be fetched: ${e.message}`);
            }
        },
    };

    function showEnd(title) {
        ended = true;
        sound.follow();
        element('end-title').textContent = title;
        element('end-output').textContent = printed.replace(/\r\n/g, '\n');
        element('end-output').hidden = printed === '';
        element('end').hidden = false;
        element('again').focus();
    }

    // The end in a player's words: a game left as the player leaves it, or the error that
    // stopped it, whose own message the page shows above.
    function endTitle() {
        if (printed !== '') return 'Morvex had to stop, for the reason above.';
        return replay.replaying ? 'The replay has ended.' : 'You have left Morvex.';
    }

    // The run's recording, in the desktop's format, as a file the browser saves.
    function saveRecording() {
        let bytes;
        try {
            bytes = FS.readFile(kRecordingPath);
        } catch (e) {
            notices.say('recording', 'This run has no recording to save.');
            return;
        }
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
        const stamp = new Date().toISOString().replace(/[:.]/g, '-').slice(0, 19);
        link.download = `morvex-${stamp}.txt`;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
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

    document.addEventListener('visibilitychange', () => events.push(document.hidden ? 'hidden' : 'shown'));
    if (document.hidden) events.push('hidden');
    if (!document.hasFocus()) events.push('blur');
    window.addEventListener('keydown', (e) => keys.down(e));
    window.addEventListener('keyup', (e) => keys.up(e));
    window.addEventListener('blur', () => {
        keys.leftAlt = false;
        events.push('blur');
    });
    window.addEventListener('focus', () => events.push('focus'));
    window.addEventListener('pointerdown', () => sound.start());
    window.addEventListener('DOMContentLoaded', () => {
        element('fullscreen').addEventListener('click', () => {
            toggleFullScreen();
            element('fullscreen').blur();
        });
        element('again').addEventListener('click', () => location.reload());
        for (const id of ['save-recording', 'end-recording'])
            element(id).addEventListener('click', () => {
                saveRecording();
                if (!ended) element(id).blur();
            });
        element('open-recording').addEventListener('change', async (e) => {
            const file = e.target.files[0];
            e.target.value = '';
            element('open-recording').blur();
            if (file) replay.offer(new Uint8Array(await file.arrayBuffer()));
        });
        touch.setUp();
    });
    // A page opened once starts again without a network, from the copies its worker keeps.
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});

    Module['preRun'] = (Module['preRun'] || []).concat([() => {
        addRunDependency('morvex-files');
        Promise.all([storage.load(), replay.fromAddress()]).then(() => removeRunDependency('morvex-files'));
    }]);
    Module['onAbort'] = (what) => showEnd('Morvex stopped: ' + what);

    return {
        clock,
        picture,
        sound,
        keys,
        events,
        storage,
        notices,
        replay,
        gamepads,
        seed,
        toggleFullScreen,
        saveRecording,
        openCanvas: () => picture.open(),
        closeCanvas: () => picture.close(),
        wait: (ms) => waiting.wait(ms),
        followClock(programUs, held, paused) {
            clock.follow(programUs, held);
            element('paused').hidden = !paused;
            sound.follow();
        },
        output(text) {
            printed += text;
        },
        showEnd(status) {
            element('end').dataset.status = status;
            showEnd(endTitle());
        },
    };
})();
