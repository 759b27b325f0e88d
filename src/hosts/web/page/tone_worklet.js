// The speaker in the audio thread: the desktop's tone stream, compiled into a small module of its
// own, renders every block the browser asks for. The page sends each tone change stamped with the
// program clock, together with where that clock stands against the audio clock.
class MorvexTones extends AudioWorkletProcessor {
    constructor(options) {
        super();
        const module = new WebAssembly.Module(options.processorOptions.wasm);
        const instance = new WebAssembly.Instance(module, {
            wasi_snapshot_preview1: {
                proc_exit(code) {
                    throw new Error('the tone module stopped with ' + code);
                },
            },
        });
        this.tones = instance.exports;
        this.tones._initialize();
        this.stream = this.tones.toneWorkletCreate();
        // The program clock minus the audio clock, in microseconds; unknown until the page speaks.
        this.offsetUs = null;
        this.port.onmessage = (event) => this.receive(event.data);
    }

    receive(message) {
        this.offsetUs = message.programUs - message.audioUs;
        if (message.type === 'tone') this.tones.toneWorkletSetTone(this.stream, message.atUs, message.hz);
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        if (this.offsetUs === null) return true;
        const nowUs = currentTime * 1e6 + this.offsetUs;
        const at = this.tones.toneWorkletFill(this.stream, nowUs, out.length);
        const samples = new Int16Array(this.tones.memory.buffer, at, out.length);
        for (let i = 0; i < out.length; ++i) out[i] = samples[i] / 32768;
        return true;
    }
}

registerProcessor('morvex-tones', MorvexTones);
