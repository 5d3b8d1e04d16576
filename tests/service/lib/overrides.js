'use strict';
// Replies forced by tests, per script and optionally per account, so that tests running in
// parallel against one service each see only their own.

const { jsonEncode } = require('./php');

const INTERNAL_ERROR_PAGE = '<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML 2.0//EN">\n<html><head>\n'
  + '<title>500 Internal Server Error</title>\n</head><body>\n<h1>Internal Server Error</h1>\n'
  + '<p>The server encountered an internal error or misconfiguration and was unable to complete your request.</p>\n'
  + '</body></html>\n';

// The account a request is made for: the first of the form fields that carry it.
function accountOf(fields) {
  const value = fields.login ?? fields.email ?? fields.adresseMail ?? '';
  return String(value).trim().toLowerCase();
}

class Overrides {
  constructor() {
    this.clear();
  }

  clear(filter = {}) {
    if (!filter.script && !filter.login) {
      this.rules = [];
      this.nextId = 1;
      return;
    }
    this.rules = this.rules.filter((r) => !((!filter.script || r.script === filter.script)
      && (!filter.login || r.login === String(filter.login).trim().toLowerCase())));
  }

  // rule: { script, login?, status?, body?, json?, contentType?, delayMs?, reset?, malformed?,
  //         http500?, times? }
  add(rule) {
    if (!rule || typeof rule.script !== 'string' || rule.script === '') throw new Error('script is required');
    const stored = { ...rule, id: this.nextId++ };
    if (stored.login !== undefined) stored.login = String(stored.login).trim().toLowerCase();
    if (stored.times !== undefined && !(Number.isInteger(stored.times) && stored.times > 0)) {
      throw new Error('times must be a positive integer');
    }
    this.rules.push(stored);
    return stored;
  }

  // The newest rule for this request, counted as used; null when none applies.
  take(script, fields) {
    const login = accountOf(fields);
    for (let i = this.rules.length - 1; i >= 0; i--) {
      const rule = this.rules[i];
      if (rule.script !== script || (rule.login !== undefined && rule.login !== login)) continue;
      if (rule.times !== undefined && --rule.times === 0) this.rules.splice(i, 1);
      return rule;
    }
    return null;
  }

  list() {
    return this.rules;
  }
}

// The reply a rule gives, or null when the rule only delays the script's own reply.
function forcedReply(rule) {
  if (rule.http500) return { status: 500, body: INTERNAL_ERROR_PAGE, type: 'text/html; charset=iso-8859-1' };
  if (rule.malformed) return { status: 200, body: '{"status":"ok","Username":"1000","Domain":', type: 'application/json' };
  if (rule.json !== undefined) {
    return { status: rule.status ?? 200, body: jsonEncode(rule.json), type: rule.contentType ?? 'application/json' };
  }
  if (rule.body !== undefined || rule.status !== undefined) {
    return { status: rule.status ?? 200, body: rule.body ?? '', type: rule.contentType ?? 'text/html; charset=UTF-8' };
  }
  return null;
}

module.exports = { Overrides, forcedReply, accountOf };
