'use strict';
// One process, one port, both loopback addresses: the HTTPS API, the push channel under
// /socket.io/ and the control endpoint under /__control/.

const https = require('https');
const { Store } = require('./store');
const { Api } = require('./api');
const { Overrides, forcedReply, runsScript, shaped } = require('./overrides');
const { RequestLog } = require('./requestlog');
const { PushChannel } = require('./push');
const { Control, balancePayload } = require('./control');
const { parseForm, isFormContentType } = require('./php');

const MAX_BODY = 1024 * 1024;

const NOT_FOUND_PAGE = '<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML 2.0//EN">\n<html><head>\n'
  + '<title>404 Not Found</title>\n</head><body>\n<h1>Not Found</h1>\n'
  + '<p>The requested URL was not found on this server.</p>\n</body></html>\n';

function isLoopback(address) {
  return address === '::1' || /^(::ffff:)?127\./.test(address || '');
}

// A reply's bytes: its text in UTF-8, unless it names another encoding.
function bytesOf(reply) {
  return Buffer.from(reply.body, reply.encoding || 'utf8');
}

function writeHead(res, reply, body) {
  res.writeHead(reply.status, { ...reply.headers, 'Content-Type': reply.type, 'Content-Length': body.length });
}

function send(res, reply) {
  const body = bytesOf(reply);
  writeHead(res, reply, body);
  res.end(body);
}

function sendJson(res, status, value) {
  send(res, { status, body: JSON.stringify(value), type: 'application/json' });
}

class Service {
  // options: { cert, key, port, hosts, sip, codes, pingInterval, pingTimeout, demo, log }
  constructor(options) {
    this.options = options;
    this.log = options.log || (() => {});
    this.port = options.port;
    this.store = new Store({ sip: options.sip, codes: options.codes });
    this.overrides = new Overrides();
    this.requests = new RequestLog();
    this.push = new PushChannel({ pingInterval: options.pingInterval, pingTimeout: options.pingTimeout });
    this.api = new Api(this.store, (account) => this.notifyBalance(account), () => this.publicUrl());
    this.control = new Control(this);
    this.servers = [];
    this.addresses = [];
    this.pending = new Set();
    this.seedDemo();
  }

  publicUrl() {
    return `https://localhost:${this.port}`;
  }

  info() {
    return { port: this.port, addresses: this.addresses, demo: this.options.demo ? this.options.demo.email : null };
  }

  seedDemo() {
    const demo = this.options.demo;
    if (!demo) return;
    this.store.upsertAccount({
      email: demo.email,
      password: demo.password,
      displayName: 'Demo User',
      phone: '+33600000001',
      callerId: '+33600000001',
      balance: 25,
      currency: 'EUR',
    });
  }

  resetAll() {
    this.store.reset();
    this.overrides.clear();
    this.requests.clear();
    this.push.reset();
    this.seedDemo();
  }

  notifyBalance(account) {
    this.push.emit(account.email, account.email, balancePayload(account));
  }

  async start() {
    const tls = { cert: this.options.cert, key: this.options.key };
    for (const host of this.options.hosts) {
      const server = https.createServer(tls, (req, res) => this.onRequest(req, res));
      server.on('upgrade', (req, socket, head) => this.onUpgrade(req, socket, head));
      server.on('tlsClientError', () => {});
      try {
        await new Promise((resolve, reject) => {
          server.once('error', reject);
          server.listen(this.port, host, () => { server.removeListener('error', reject); resolve(); });
        });
      } catch (err) {
        // A machine without IPv6 still serves on 127.0.0.1, which "localhost" then resolves to.
        if (host === '::1' && (err.code === 'EADDRNOTAVAIL' || err.code === 'EAFNOSUPPORT')) {
          this.log(`not listening on ::1 (${err.code})`);
          continue;
        }
        await this.stop();
        throw err;
      }
      this.port = server.address().port;
      this.servers.push(server);
      this.addresses.push(host);
    }
    return this.port;
  }

  async stop() {
    for (const timer of this.pending) clearTimeout(timer);
    this.pending.clear();
    this.push.close();
    await Promise.all(this.servers.map((server) => new Promise((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections();
    })));
    this.servers = [];
  }

  onUpgrade(req, socket, head) {
    if (new URL(req.url, 'https://localhost').pathname.startsWith('/socket.io/')) {
      this.push.handleUpgrade(req, socket, head);
    } else {
      socket.destroy();
    }
  }

  onRequest(req, res) {
    const url = new URL(req.url, 'https://localhost');
    if (url.pathname.startsWith('/socket.io/')) {
      this.push.handleRequest(req, res);
      return;
    }
    this.readBody(req, res, (raw) => {
      if (url.pathname.startsWith('/__control/')) this.onControl(req, res, url, raw);
      else if (url.pathname === '/pay/checkout') this.onPaymentPage(res);
      else this.onApi(req, res, url, raw);
    });
  }

  readBody(req, res, then) {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        send(res, { status: 413, body: 'Request Entity Too Large', type: 'text/plain' });
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (size <= MAX_BODY) then(Buffer.concat(chunks).toString('utf8'));
    });
  }

  onControl(req, res, url, raw) {
    if (!isLoopback(req.socket.remoteAddress)) {
      send(res, { status: 404, body: NOT_FOUND_PAGE, type: 'text/html; charset=iso-8859-1' });
      return;
    }
    let body = {};
    if (raw.trim() !== '') {
      try {
        body = JSON.parse(raw);
      } catch (err) {
        sendJson(res, 400, { error: `body is not JSON: ${err.message}` });
        return;
      }
    }
    const route = url.pathname.slice('/__control/'.length).replace(/\/$/, '');
    const { status, value } = this.control.handle(req.method, route, Object.fromEntries(url.searchParams), body);
    sendJson(res, status, value);
  }

  onPaymentPage(res) {
    send(res, {
      status: 200,
      type: 'text/html; charset=UTF-8',
      body: '<!DOCTYPE html><html><head><title>Buy credit</title></head>'
        + '<body><h1>Buy credit</h1><p>Local test service: no payment is taken here.</p></body></html>',
    });
  }

  onApi(req, res, url, raw) {
    const route = this.api.route(url.pathname);
    if (!route) {
      this.log(`${req.method} ${url.pathname} -> 404`);
      send(res, { status: 404, body: NOT_FOUND_PAGE, type: 'text/html; charset=iso-8859-1' });
      return;
    }
    const { pairs, fields } = req.method === 'POST' && isFormContentType(req.headers['content-type'])
      ? parseForm(raw) : { pairs: [], fields: {} };
    const rule = this.overrides.take(route.script, fields);
    const entry = this.requests.add({
      method: req.method,
      path: url.pathname,
      base: route.base,
      script: route.script,
      headers: req.headers,
      rawHeaders: req.rawHeaders.reduce((out, v, i) => (i % 2 ? out[out.length - 1].push(v) : out.push([v]), out), []),
      body: raw,
      pairs,
      fields,
      forced: rule ? rule.id : null,
    });
    const answer = () => {
      let reply = null;
      if (runsScript(rule)) {
        try {
          reply = route.handler(fields);
        } catch (err) {
          this.log(`${route.script} failed: ${err.stack}`);
          reply = { status: 500, body: '', type: 'text/html; charset=UTF-8' };
        }
      }
      if (rule && rule.reset) {
        this.log(`${req.method} ${url.pathname} -> connection reset`);
        req.socket.destroy();
        return;
      }
      reply = shaped(rule, (rule && forcedReply(rule)) || reply);
      entry.status = reply.status;
      this.log(`${req.method} ${url.pathname} -> ${reply.status}${rule ? ' (forced)' : ''}`);
      if (rule && rule.stallAfterHeaders) {
        // The headers go out, then nothing more until the client gives up.
        writeHead(res, reply, bytesOf(reply));
        res.flushHeaders();
        return;
      }
      if (rule && rule.cutOff) {
        // The whole length is announced, half of the body is sent, then the connection drops.
        const body = bytesOf(reply);
        writeHead(res, reply, body);
        res.write(body.subarray(0, Math.floor(body.length / 2)), () => req.socket.destroy());
        return;
      }
      send(res, reply);
    };
    const delay = rule && Number(rule.delayMs) > 0 ? Number(rule.delayMs) : 0;
    if (delay === 0) {
      answer();
      return;
    }
    const timer = setTimeout(() => {
      this.pending.delete(timer);
      if (!res.destroyed) answer();
    }, delay);
    this.pending.add(timer);
  }
}

module.exports = { Service };
