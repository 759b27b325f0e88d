// A plain static server for the web version's page, on the loopback address only.
//   node serve.js DIR [PORT]   (port 0 or none: any free port); prints the page's URL.
const http = require('http');
const fs = require('fs');
const path = require('path');

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
};

function serve(directory, port = 0) {
    const root = path.resolve(directory);
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://localhost');
        const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
        const file = path.join(root, path.normalize(name));
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end('not found');
            return;
        }
        response.writeHead(200, {
            'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
            'Cache-Control': 'no-cache',
        });
        fs.createReadStream(file).pipe(response);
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
