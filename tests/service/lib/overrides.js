'use strict';
// Replies forced by tests, per script and optionally per account, so that tests running in
// parallel against one service each see only their own.

const { jsonEncode } = require('./php');

const INTERNAL_ERROR_PAGE = '<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML 2.0//EN">\n<html><head>\n'
  + '<title>500 Internal Server Error</title>\n</head><body>\n<h1>Internal Server Error</h1>\n'
  + '<p>The server encountered an internal error or misconfiguration and was unable to complete your request.</p>\n'
  + '</body></html>\n';

// What a front proxy answers when the back end is down or too slow.
function gatewayPage(status) {
  const title = { 502: 'Bad Gateway', 503: 'Service Temporarily Unavailable', 504: 'Gateway Time-out' }[status]
    || 'Error';
  return `<html>\r\n<head><title>${status} ${title}</title></head>\r\n<body>\r\n`
    + `<center><h1>${status} ${title}</h1></center>\r\n<hr><center>proxy</center>\r\n</body>\r\n</html>\r\n`;
}

// What PHP prints after the script's own output when display_errors is on.
const PHP_NOTICE = '<br />\n<b>Notice</b>:  Undefined index: reference in <b>/var/www/api/androidv3/script.php</b>'
  + ' on line <b>214</b><br />\n';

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

  // rule: { script, login?, status?, body?, json?, contentType?, headers?, encoding?, delayMs?,
  //         reset?, malformed?, http500?, gateway?, process?, phpNotice?, cutOff?,
  //         stallAfterHeaders?, times? }
  add(rule) {
    if (!rule || typeof rule.script !== 'string' || rule.script === '') throw new Error('script is required');
    if (rule.headers !== undefined && (typeof rule.headers !== 'object' || rule.headers === null
      || Object.values(rule.headers).some((v) => typeof v !== 'string'))) {
      throw new Error('headers must be an object of texts');
    }
    if (rule.encoding !== undefined && !Buffer.isEncoding(rule.encoding)) throw new Error('unknown encoding');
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

// Whether the script itself runs (its effects happen, a purchase is charged) before the rule
// shapes or replaces its reply: asked for with `process`, and implied by the rules that damage
// the script's own reply.
function runsScript(rule) {
  if (!rule) return true;
  if (rule.process) return true;
  return forcedReply(rule) === null && !rule.reset;
}

// The reply a rule gives, or null when the rule leaves the script's own reply (delayed or damaged).
function forcedReply(rule) {
  if (rule.gateway) {
    return { status: Number(rule.gateway), body: gatewayPage(Number(rule.gateway)), type: 'text/html' };
  }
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

// The reply as the rule lets it out: with the rule's own headers (a redirect's Location), its
// text written in the rule's encoding (ISO-8859-1 as "latin1"), and a PHP notice printed after
// it when asked for.
function shaped(rule, reply) {
  if (!rule) return reply;
  const out = { ...reply };
  if (rule.headers) out.headers = { ...rule.headers };
  if (rule.encoding) out.encoding = rule.encoding;
  if (rule.phpNotice) out.body = reply.body + PHP_NOTICE;
  return out;
}

module.exports = { Overrides, forcedReply, runsScript, shaped, accountOf };
