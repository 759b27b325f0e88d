// A plain static server for the web version's page, on the loopback address only. Each file goes
// compressed to a browser that takes it so, with the validators (ETag, Last-Modified) that let a
// reload ask only whether it changed.
//   node serve.js DIR [PORT]   (port 0 or none: any free port); prints the page's URL.
const crypto = require('crypto');
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
};
// PNG is compressed already.
const kCompressed = new Set(['.png']);

// The bytes of each file as sent, by path, encoding and the file's modification: compressed once.
const cache = new Map();

function variant(file, stat, encoding) {
    const key = `${file}\n${encoding}`;
    const known = cache.get(key);
    if (known && known.mtimeMs === stat.mtimeMs && known.size === stat.size) return known;
    const raw = fs.readFileSync(file);
    const body = encoding === 'br' ? zlib.brotliCompressSync(raw)
        : encoding === 'gzip' ? zlib.gzipSync(raw, {level: 9}) : raw;
    const hash = crypto.createHash('sha256').update(raw).digest('base64url').slice(0, 22);
    const made = {mtimeMs: stat.mtimeMs, size: stat.size, body,
                  etag: `"${hash}${encoding === 'identity' ? '' : '-' + encoding}"`};
    cache.set(key, made);
    return made;
}

function chooseEncoding(request, extension) {
    if (kCompressed.has(extension)) return 'identity';
    const accepted = String(request.headers['accept-encoding'] || '');
    if (/\bbr\b/.test(accepted)) return 'br';
    if (/\bgzip\b/.test(accepted)) return 'gzip';
    return 'identity';
}

function serve(directory, port = 0) {
    const root = path.resolve(directory);
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
        const file = path.join(root, path.normalize(name));
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end('not found');
            return;
        }
        const stat = fs.statSync(file);
        const extension = path.extname(file);
        const encoding = chooseEncoding(request, extension);
        const sent = variant(file, stat, encoding);
        const lastModified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString();
        const headers = {
            'Content-Type': kTypes[extension] || 'application/octet-stream',
            // Always asked again, and answered "not changed" when it is not.
            'Cache-Control': 'no-cache',
            'ETag': sent.etag,
            'Last-Modified': lastModified,
            'Vary': 'Accept-Encoding',
        };
        const ifNoneMatch = request.headers['if-none-match'];
        const ifModifiedSince = request.headers['if-modified-since'];
        const unchanged = ifNoneMatch !== undefined
            ? ifNoneMatch.split(',').map((tag) => tag.trim().replace(/^W\//, '')).includes(sent.etag)
            : ifModifiedSince !== undefined && Date.parse(ifModifiedSince) >= Date.parse(lastModified);
        if (unchanged) {
            response.writeHead(304, headers);
            response.end();
            return;
        }
        if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
        headers['Content-Length'] = sent.body.length;
        response.writeHead(200, headers);
        response.end(request.method === 'HEAD' ? undefined : sent.body);
    });
    return new Promise((resolve) => {
        server.listen(port, '127.0.0.1', () => resolve({
            server,
            url: `http://127.0.0.1:${server.address().port}/`,
        }));
    });
}

module.exports = {serve};

if (require.main === module) {
    const [directory, port] = process.argv.slice(2);
    if (!directory) {
        console.error('usage: node serve.js DIR [PORT]');
        process.exit(2);
    }
    serve(directory, Number(port || 0)).then(({url}) => console.log(`Morvex is at ${url}`));
}
