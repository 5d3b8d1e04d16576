'use strict';
// The push channel: a real socket.io@2 (Engine.IO 3) server, with hooks on each connection
// for what tests need to steer: silence, server-sent pings, refused or dropped connections,
// raw frames, and a log of every frame in both directions.

const engine = require('engine.io');
const SocketIo = require('socket.io');

const PACKET_TYPES = { open: 0, close: 1, ping: 2, pong: 3, message: 4, upgrade: 5, noop: 6 };
const REFUSE_MODES = [false, 'http', 'reset'];
const DROP_MODES = ['disconnect', 'close', 'reset'];

function frameText(packet) {
  const data = Buffer.isBuffer(packet.data) ? `<binary ${packet.data.length} bytes>` : (packet.data ?? '');
  return `${PACKET_TYPES[packet.type]}${data}`;
}

class PushChannel {
  constructor({ pingInterval, pingTimeout, logCapacity = 2000 }) {
    this.defaults = { pingInterval, pingTimeout };
    this.logCapacity = logCapacity;
    this.io = new SocketIo({ serveClient: false });
    // What socket.io's own attach() sets up: origin check, and the default namespace's
    // CONNECT ("40") sent together with the open frame.
    this.eio = new engine.Server({
      pingInterval,
      pingTimeout,
      cookie: false,
      allowRequest: this.io.checkRequest.bind(this.io),
      initialPacket: ['0'],
    });
    this.connections = new Map();
    // Hooks go on before socket.io sees the connection.
    this.eio.on('connection', (socket) => this.onConnection(socket));
    this.io.bind(this.eio);
    this.io.on('connection', (socket) => this.onSocketIoConnection(socket));
    this.reset();
  }

  // Back to the start-up settings and an empty log; open connections stay.
  reset() {
    this.settings = { silent: false, serverPings: false, refuse: false };
    this.eio.pingInterval = this.defaults.pingInterval;
    this.eio.pingTimeout = this.defaults.pingTimeout;
    this.log = [];
    this.seq = 0;
  }

  record(entry) {
    this.log.push({ seq: ++this.seq, time: Date.now(), ...entry });
    if (this.log.length > this.logCapacity) this.log.shift();
  }

  configure(patch) {
    if (patch.refuse !== undefined && !REFUSE_MODES.includes(patch.refuse)) {
      throw new Error('refuse must be false, "http" or "reset"');
    }
    for (const key of ['pingInterval', 'pingTimeout']) {
      if (patch[key] === undefined) continue;
      if (!(Number.isInteger(patch[key]) && patch[key] > 0)) throw new Error(`${key} must be a positive integer`);
      this.eio[key] = patch[key];
    }
    for (const key of ['silent', 'serverPings']) {
      if (patch[key] !== undefined) this.settings[key] = Boolean(patch[key]);
    }
    if (patch.refuse !== undefined) this.settings.refuse = patch.refuse;
    return this.state();
  }

  state() {
    return { ...this.settings, pingInterval: this.eio.pingInterval, pingTimeout: this.eio.pingTimeout };
  }

  handleRequest(req, res) {
    this.eio.handleRequest(req, res);
  }

  handleUpgrade(req, socket, head) {
    const refused = this.settings.refuse;
    this.record({ kind: 'attempt', remote: socket.remoteAddress, url: req.url, refused });
    if (refused === 'reset') {
      socket.destroy();
    } else if (refused === 'http') {
      socket.end('HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    } else {
      this.eio.handleUpgrade(req, socket, head);
    }
  }

  onConnection(socket) {
    const info = { sid: socket.id, remote: socket.remoteAddress, openedAt: Date.now(), logins: [], socket, timer: null };
    this.connections.set(socket.id, info);
    // The open frame and the initial "40" went out before this event; log them as sent.
    this.record({
      kind: 'out',
      sid: socket.id,
      frame: '0' + JSON.stringify({
        sid: socket.id, upgrades: socket.getAvailableUpgrades(),
        pingInterval: this.eio.pingInterval, pingTimeout: this.eio.pingTimeout,
      }),
    });
    this.record({ kind: 'out', sid: socket.id, frame: '4' + this.eio.initialPacket[0] });
    const sendPacket = socket.sendPacket.bind(socket);
    socket.sendPacket = (type, ...rest) => {
      if (this.settings.silent && type !== 'close') return;
      sendPacket(type, ...rest);
    };
    socket.on('packetCreate', (packet) => this.record({ kind: 'out', sid: socket.id, frame: frameText(packet) }));
    socket.on('packet', (packet) => this.record({ kind: 'in', sid: socket.id, frame: frameText(packet) }));
    info.timer = setInterval(() => {
      if (this.settings.serverPings) socket.sendPacket('ping');
    }, this.eio.pingInterval);
    socket.on('close', (reason) => {
      clearInterval(info.timer);
      this.connections.delete(socket.id);
      this.record({ kind: 'close', sid: socket.id, reason });
    });
  }

  // A client names its user with the "system" event and from then on gets that user's events.
  onSocketIoConnection(socket) {
    socket.on('system', (data) => {
      let payload = data;
      if (typeof payload === 'string') {
        try { payload = JSON.parse(payload); } catch { return; }
      }
      const login = payload && typeof payload.login === 'string' ? payload.login : '';
      if (!login) return;
      socket.join(login);
      const info = this.connections.get(socket.conn.id);
      if (info && !info.logins.includes(login)) info.logins.push(login);
    });
  }

  // Emits a Socket.IO event to the user's room; returns how many connections were in it.
  emit(room, name, payload) {
    const count = this.roomSize(room);
    this.io.to(room).emit(name, payload);
    return count;
  }

  roomSize(room) {
    const entry = this.io.sockets.adapter.rooms[room];
    return entry ? entry.length : 0;
  }

  // Sends a text (or binary) WebSocket message as it is, to the user's connections or to all.
  sendRaw(frame, { login, binary } = {}) {
    let sent = 0;
    for (const info of this.connections.values()) {
      if (login !== undefined && !info.logins.includes(login)) continue;
      const ws = info.socket.transport && info.socket.transport.socket;
      if (!ws || typeof ws.send !== 'function') continue;
      ws.send(binary ? Buffer.from(frame) : frame);
      this.record({ kind: 'out', sid: info.sid, frame: binary ? `<binary ${Buffer.byteLength(frame)} bytes>` : frame });
      sent++;
    }
    return sent;
  }

  // disconnect: Socket.IO disconnect ("41") then close; close: Engine.IO close without a
  // word; reset: the TCP connection is torn down.
  drop(mode = 'disconnect') {
    if (!DROP_MODES.includes(mode)) throw new Error('mode must be "disconnect", "close" or "reset"');
    const infos = [...this.connections.values()];
    for (const info of infos) {
      const socket = info.socket;
      if (mode === 'reset') {
        const ws = socket.transport && socket.transport.socket;
        if (ws && typeof ws.terminate === 'function') ws.terminate();
        else socket.close();
      } else if (mode === 'close') {
        socket.close();
      } else {
        const client = this.io.sockets.connected && Object.values(this.io.sockets.connected).filter((s) => s.conn === socket);
        if (client && client.length) client.forEach((s) => s.disconnect(true));
        else socket.close();
      }
    }
    return infos.length;
  }

  list() {
    return [...this.connections.values()].map(({ sid, remote, openedAt, logins }) => ({ sid, remote, openedAt, logins }));
  }

  // filter: { kind?, sid?, since? (seq), limit? } -> oldest first
  query(filter = {}) {
    let out = this.log;
    if (filter.kind) out = out.filter((e) => e.kind === filter.kind);
    if (filter.sid) out = out.filter((e) => e.sid === filter.sid);
    if (filter.since) out = out.filter((e) => e.seq > Number(filter.since));
    if (filter.limit) out = out.slice(-Number(filter.limit));
    return out;
  }

  clearLog() {
    this.log = [];
  }

  // Ends every connection at once: a closing handshake could hold shutdown for its time-out.
  close() {
    for (const info of this.connections.values()) {
      clearInterval(info.timer);
      const ws = info.socket.transport && info.socket.transport.socket;
      if (ws && typeof ws.terminate === 'function') ws.terminate();
    }
    this.eio.close();
  }
}

module.exports = { PushChannel };
