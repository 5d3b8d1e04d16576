'use strict';
// All in-memory state of the service: accounts with their histories, the offer catalogue,
// sign-ups and password resets under way. Nothing is persisted; `reset` starts afresh.

const catalogue = require('./catalogue');

const ACCOUNT_TEXT_FIELDS = [
  'password', 'phone', 'sipUsername', 'sipPassword', 'sipDomain', 'sipProxy',
  'displayName', 'callerId', 'currency', 'balanceText', 'refusal',
];
const ACCOUNT_PASSTHROUGH_FIELDS = ['pass', 'minused', 'maxused', 'balance_raw', 'validated'];
const ACCOUNT_LIST_FIELDS = ['sms', 'calls', 'airtime', 'loyaltyLogs'];

function copy(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

class Store {
  // defaults: { sip: {username, password, domain, proxy}, codes: {signup, reset, callerId} }
  constructor(defaults) {
    this.defaults = defaults;
    this.reset();
  }

  reset() {
    this.accounts = new Map();
    this.signUps = new Map();
    this.resets = [];
    this.codes = { ...this.defaults.codes };
    this.tariffs = catalogue.tariffs();
    this.operators = catalogue.operators();
    this.airtimeAmounts = catalogue.airtimeAmounts();
    this.dataBundles = catalogue.dataBundles();
    this.nextId = 100000;
  }

  newId() {
    this.nextId += 1;
    return String(this.nextId);
  }

  findAccount(email) {
    return this.accounts.get(String(email || '').trim().toLowerCase()) || null;
  }

  // The account whose e-mail and password match; the password is compared exactly.
  authenticate(login, password) {
    const account = this.findAccount(login);
    return account && account.password === password ? account : null;
  }

  // Creates the account, or updates the given fields of an existing one (matched by e-mail).
  // A new account gets the sample history unless `sample` is false or the lists are given.
  upsertAccount(fields) {
    const email = String(fields.email || '').trim();
    if (!email) throw new Error('email is required');
    let account = this.findAccount(email);
    if (!account) {
      account = this.blankAccount(email, fields.sample !== false);
      this.accounts.set(email.toLowerCase(), account);
    }
    for (const key of ACCOUNT_TEXT_FIELDS) {
      if (fields[key] !== undefined) account[key] = fields[key] === null ? null : String(fields[key]);
    }
    for (const key of ACCOUNT_PASSTHROUGH_FIELDS) {
      if (fields[key] !== undefined) account[key] = copy(fields[key]);
    }
    for (const key of ACCOUNT_LIST_FIELDS) {
      if (fields[key] !== undefined) account[key] = copy(fields[key]);
    }
    if (fields.historyRows !== undefined) {
      const rows = Number(fields.historyRows);
      if (!Number.isInteger(rows) || rows < 0) throw new Error('historyRows must be a count');
      account.calls = catalogue.manyCalls(rows);
      account.airtime = catalogue.manyAirtime(rows);
    }
    if (fields.loyalty !== undefined) account.loyalty = copy(fields.loyalty);
    if (fields.balance !== undefined) {
      const amount = Number(fields.balance);
      if (!Number.isFinite(amount)) throw new Error('balance must be a number');
      account.balance = amount;
    }
    return account;
  }

  blankAccount(email, sample) {
    const sip = this.defaults.sip;
    return {
      email,
      password: '',
      validated: true,
      phone: '',
      sipUsername: sip.username,
      sipPassword: sip.password,
      sipDomain: sip.domain,
      sipProxy: sip.proxy,
      displayName: '',
      callerId: '',
      balance: 0,
      balanceText: null,
      balance_raw: undefined,
      currency: 'EUR',
      pass: 0,
      minused: 0,
      maxused: 0,
      sms: sample ? catalogue.sampleSms() : [],
      calls: sample ? catalogue.sampleCalls() : [],
      airtime: sample ? catalogue.sampleAirtime() : [],
      loyalty: sample ? catalogue.sampleLoyalty() : { points: '0', expirationdate: '' },
      loyaltyLogs: sample ? catalogue.sampleLoyaltyLogs() : [],
      sponsor: '',
      pendingCallerId: null,
      callerIdCode: null,
      resetCode: null,
      refusal: 'KO',
    };
  }

  removeAccount(account) {
    this.accounts.delete(account.email.toLowerCase());
    this.resets = this.resets.filter((r) => r.account !== account);
  }

  // The "Balance" and "balance_raw" members as the sign-in reply carries them;
  // balance_raw null means the member is left out.
  balanceMembers(account) {
    const members = { Balance: account.balanceText !== null ? account.balanceText : account.balance.toFixed(2) };
    if (account.balance_raw === undefined) members.balance_raw = account.balance;
    else if (account.balance_raw !== null) members.balance_raw = account.balance_raw;
    return members;
  }

  charge(account, amount) {
    account.balance = Math.round((account.balance - amount) * 1000) / 1000;
    account.balanceText = null;
    account.balance_raw = undefined;
  }

  operatorFor(digits) {
    return this.operators
      .filter((op) => digits.startsWith(op.prefix) && digits.length > op.prefix.length)
      .sort((a, b) => b.prefix.length - a.prefix.length)[0] || null;
  }

  // The account as the control endpoint shows it (everything, for assertions in tests).
  view(account) {
    return copy(account);
  }

  config() {
    return {
      codes: this.codes,
      tariffs: this.tariffs,
      operators: this.operators,
      airtimeAmounts: this.airtimeAmounts,
      dataBundles: this.dataBundles,
    };
  }

  // Replaces the parts given; tariffs are merged by key (a null value removes one).
  configure(patch) {
    if (patch.codes) Object.assign(this.codes, patch.codes);
    if (patch.tariffs) {
      for (const [key, value] of Object.entries(patch.tariffs)) {
        if (value === null) delete this.tariffs[key];
        else this.tariffs[key] = copy(value);
      }
    }
    if (patch.operators) this.operators = copy(patch.operators);
    if (patch.airtimeAmounts) this.airtimeAmounts = copy(patch.airtimeAmounts);
    if (patch.dataBundles) this.dataBundles = copy(patch.dataBundles);
  }
}

module.exports = { Store };
