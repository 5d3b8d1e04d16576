'use strict';
// The last requests the API received, so tests can assert exactly what a client sent.

const { accountOf } = require('./overrides');

class RequestLog {
  constructor(capacity = 1000) {
    this.capacity = capacity;
    this.clear();
  }

  clear() {
    this.entries = [];
    this.seq = 0;
  }

  add(entry) {
    const stored = { seq: ++this.seq, time: Date.now(), ...entry };
    this.entries.push(stored);
    if (this.entries.length > this.capacity) this.entries.shift();
    return stored;
  }

  // filter: { script?, login?, since? (seq), limit? } -> oldest first
  query(filter = {}) {
    let out = this.entries;
    if (filter.script) out = out.filter((e) => e.script === filter.script);
    if (filter.login) {
      const login = String(filter.login).trim().toLowerCase();
      out = out.filter((e) => accountOf(e.fields) === login);
    }
    if (filter.since) out = out.filter((e) => e.seq > Number(filter.since));
    if (filter.limit) out = out.slice(-Number(filter.limit));
    return out;
  }
}

module.exports = { RequestLog };
