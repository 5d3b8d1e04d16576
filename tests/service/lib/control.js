'use strict';
// The control endpoint tests steer the service with: JSON in, JSON out, under /__control/.

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// The "update_balance" payload from what the service knows of the account; given members win.
function balancePayload(account, given = {}) {
  const base = { action: 'update_balance', balance: '0.00', currency: '', pass: 0, minused: 0, maxused: 0 };
  if (account) {
    Object.assign(base, {
      balance: account.balance.toFixed(2),
      currency: account.currency,
      pass: account.pass,
      minused: account.minused,
      maxused: account.maxused,
    });
  }
  return { ...base, ...given, action: given.action ?? 'update_balance' };
}

class Control {
  // service: { store, overrides, requests, push, resetAll(), info() }
  constructor(service) {
    this.service = service;
    const { store, overrides, requests, push } = service;
    this.routes = {
      'GET health': () => ({ ok: true, ...service.info() }),
      'POST reset': () => { service.resetAll(); return { ok: true }; },
      'GET config': () => store.config(),
      'POST config': (body) => { store.configure(body); return store.config(); },
      'GET accounts': () => [...store.accounts.values()].map((a) => a.email),
      'POST accounts': (body) => store.view(this.upsert(body)),
      'GET force': () => overrides.list(),
      'POST force': (body) => overrides.add(body),
      'POST force/clear': (body) => { overrides.clear(body); return { ok: true }; },
      'GET requests': (body, query) => requests.query(query),
      'POST requests/clear': () => { requests.clear(); return { ok: true }; },
      'POST push/event': (body) => this.pushEvent(body),
      'POST push/raw': (body) => ({ sent: push.sendRaw(String(body.frame ?? ''), body) }),
      'POST push/drop': (body) => ({ dropped: push.drop(body.mode) }),
      'GET push/settings': () => push.state(),
      'POST push/settings': (body) => push.configure(body),
      'GET push/connections': () => push.list(),
      'GET push/log': (body, query) => push.query(query),
      'POST push/log/clear': () => { push.clearLog(); return { ok: true }; },
    };
  }

  // route: path after /__control/; returns { status, value }.
  handle(method, route, query, body) {
    try {
      if (method === 'GET' && route.startsWith('accounts/')) {
        const account = this.service.store.findAccount(decodeURIComponent(route.slice('accounts/'.length)));
        if (!account) throw new HttpError(404, 'no such account');
        return { status: 200, value: this.service.store.view(account) };
      }
      const handler = this.routes[`${method} ${route}`];
      if (!handler) throw new HttpError(404, `no control route ${method} /__control/${route}`);
      return { status: 200, value: handler(body, query) };
    } catch (err) {
      return { status: err.status || 400, value: { error: err.message } };
    }
  }

  upsert(body) {
    const account = this.service.store.upsertAccount(body);
    if (body.resetCode !== undefined) account.resetCode = body.resetCode;
    return account;
  }

  // body: { email, event?: "update_balance" | "show_popup" | "force_logout", name?, payload?,
  //         asString? } — the event goes to the room the client joined with its e-mail.
  pushEvent(body) {
    const email = String(body.email ?? '');
    if (!email) throw new HttpError(400, 'email is required');
    const account = this.service.store.findAccount(email);
    const given = body.payload ?? {};
    let name = email;
    let payload = given;
    if (body.event === 'update_balance') {
      payload = balancePayload(account, given);
      const amount = Number(payload.balance);
      if (account && Number.isFinite(amount)) {
        account.balance = amount;
        account.balanceText = null;
        account.balance_raw = undefined;
        if (typeof payload.currency === 'string' && payload.currency) account.currency = payload.currency;
      }
    } else if (body.event === 'show_popup') {
      payload = { action: 'show_popup', title: '', body: '', ...given };
    } else if (body.event === 'force_logout') {
      name = 'force_logout_' + email;
    } else if (body.event !== undefined) {
      throw new HttpError(400, 'event must be "update_balance", "show_popup" or "force_logout"');
    }
    if (body.name !== undefined) name = String(body.name);
    if (body.asString) payload = JSON.stringify(payload);
    return { delivered: this.service.push.emit(email, name, payload), name, payload };
  }
}

module.exports = { Control, balancePayload };
