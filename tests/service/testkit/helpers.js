'use strict';
// Starts the service on a free port with a fresh test PKI, and talks to it as a client would.

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const https = require('https');
const os = require('os');
const path = require('path');
const WebSocket = require('ws');

const ROOT = path.resolve(__dirname, '..');

async function startService(args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ztl-service-test-'));
  execFileSync(path.join(ROOT, '..', 'pki', 'mkpki.sh'), [path.join(dir, 'pki')]);
  const ca = fs.readFileSync(path.join(dir, 'pki', 'ca.pem'));
  const child = spawn(process.execPath, [path.join(ROOT, 'server.js'), '--pki', path.join(dir, 'pki'),
    '--port', '0', '--quiet', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /READY port=(\d+)/.exec(out);
      if (match) resolve(Number(match[1]));
    });
    child.once('exit', (code) => reject(new Error(`service exited with ${code}: ${out}`)));
  });
  const stop = async () => {
    if (child.exitCode === null) {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    }
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return { port, ca, stop };
}

// One HTTPS request; resolves with { status, headers, body, bytes } or rejects with the socket
// error.
function request(svc, method, urlPath, body, headers = {}, host = 'localhost') {
  return new Promise((resolve, reject) => {
    const req = https.request({ host, port: svc.port, path: urlPath, method, ca: svc.ca, agent: false, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const bytes = Buffer.concat(chunks);
        resolve({ status: res.statusCode, headers: res.headers, body: bytes.toString('utf8'), bytes });
      });
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// A form POST to an endpoint script, with the body exactly as given.
function post(svc, urlPath, body) {
  return request(svc, 'POST', urlPath, body, { 'Content-Type': 'application/x-www-form-urlencoded' });
}

async function control(svc, method, route, value) {
  const res = await request(svc, method, `/__control/${route}`, value === undefined ? undefined : JSON.stringify(value),
    { 'Content-Type': 'application/json' });
  const parsed = JSON.parse(res.body);
  if (res.status !== 200) throw new Error(`control ${route}: ${res.status} ${res.body}`);
  return parsed;
}

// Polls an async condition until it holds; rejects after timeoutMs.
async function until(check, timeoutMs = 3000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error('condition not reached in time');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// A raw Engine.IO 3 client over a WebSocket: frames are plain text messages.
class PushClient {
  constructor(svc) {
    this.frames = [];
    this.waiters = [];
    this.ws = new WebSocket(`wss://localhost:${svc.port}/socket.io/?EIO=3&transport=websocket`, { ca: svc.ca });
    this.ws.on('message', (data) => {
      this.frames.push(data.toString());
      this.waiters = this.waiters.filter((w) => !w());
    });
    this.closed = new Promise((resolve) => this.ws.on('close', (code) => resolve(code)));
    this.ws.on('error', (err) => { this.error = err; });
  }

  send(frame) {
    this.ws.send(frame);
  }

  // Resolves with the first frame (from index `from`) that matches, or rejects after timeoutMs.
  next(match, timeoutMs = 3000, from = 0) {
    return new Promise((resolve, reject) => {
      const check = () => {
        const found = this.frames.slice(from).find(match);
        if (found !== undefined) { clearTimeout(timer); resolve(found); return true; }
        return false;
      };
      const timer = setTimeout(() => reject(new Error(`no matching frame; got ${JSON.stringify(this.frames)}`)), timeoutMs);
      if (!check()) this.waiters.push(check);
    });
  }

  // Open frame, then "40" and the "system" event naming the user, as the desktop client does.
  async join(email) {
    const open = await this.next((f) => f.startsWith('0'));
    this.send('40');
    this.send(`42["system",{"login":${JSON.stringify(email)}}]`);
    return JSON.parse(open.slice(1));
  }

  close() {
    this.ws.terminate();
    return this.closed;
  }
}

module.exports = { startService, request, post, control, until, PushClient };
