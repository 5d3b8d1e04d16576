'use strict';
// The endpoint scripts of the service. Each takes the decoded form fields and answers with
// the plain texts "OK"/"KO" or JSON, the way the PHP scripts do.

const { jsonEncode } = require('./php');

const BASES = {
  androidv3: '/api/androidv3/',
  desktop: '/api/desktop/',
  api: '/api/',
};

const RATES = { EUR: 1, GBP: 0.86, USD: 1.08, CAD: 1.47, MAD: 10.8, XOF: 655.957, XAF: 655.957 };

function text(body, status = 200) {
  return { status, body, type: 'text/html; charset=UTF-8' };
}

function json(value, status = 200) {
  return { status, body: jsonEncode(value), type: 'application/json' };
}

const OK = () => text('OK');
const KO = () => text('KO');

function now() {
  return new Date().toISOString().replace('T', ' ').slice(0, 19);
}

// PHP has already turned a '+' into a space: numbers arrive as " 336…" and are read by digits.
function digitsOf(number) {
  const digits = String(number || '').replace(/\D/g, '');
  return digits.startsWith('00') ? digits.slice(2) : digits;
}

function validEmail(email) {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email);
}

function maskEmail(email) {
  const at = email.indexOf('@');
  if (at < 0) return '';
  const name = email.slice(0, at);
  return name.slice(0, 2) + '*'.repeat(Math.max(name.length - 2, 3)) + email.slice(at);
}

function maskPhone(phone) {
  if (!phone) return '';
  return phone.slice(0, 3) + '*'.repeat(Math.max(phone.length - 5, 3)) + phone.slice(-2);
}

function money(value) {
  return (Math.round(value * 100) / 100).toFixed(2);
}

class Api {
  // store: Store; notifier: (account) => void, told after every charge of the balance;
  // publicUrl: () => the https origin clients reach this process on.
  constructor(store, notifier, publicUrl) {
    this.store = store;
    this.notifier = notifier;
    this.publicUrl = publicUrl;
    this.scripts = {
      androidv3: {
        'auth_account.php': (f) => this.authAccount(f),
        'checkAuthentication.php': (f) => this.checkAuthentication(f),
        'simple_register.php': (f) => this.simpleRegister(f),
        'codevalidation.php': (f) => this.codeValidation(f),
        'getResetPassword.php': (f) => this.getResetPassword(f),
        'setResetPassword.php': (f) => this.setResetPassword(f),
        'sms.php': (f) => this.sendSms(f),
        'get_sms.php': (f) => this.getSms(f),
        'delete_sms.php': (f) => this.deleteSms(f),
        'airtime.php': (f) => this.airtime(f),
        'databundle.php': (f) => this.dataBundle(f),
        'get_calls.php': (f) => this.authed(f, (a) => json({ calls: a.calls })),
        'get_airtime.php': (f) => this.authed(f, (a) => json({ airtime: a.airtime })),
        'get_loyalty.php': (f) => this.authed(f, (a) => json({ status: 'ok', ...a.loyalty })),
        'get_loyalty_logs.php': (f) => this.authed(f, (a) => json({ logs: a.loyaltyLogs })),
        'api_referral.php': (f) => this.referral(f),
        'get_prices.php': (f) => this.getPrices(f),
        'get_callerid.php': (f) => this.authed(f, (a) => json({ status: 'ok', cid: a.callerId })),
        'set_callerid.php': (f) => this.setCallerId(f),
        'set_callerid_confirm.php': (f) => this.confirmCallerId(f),
        'delete_account.php': (f) => this.deleteAccount(f),
      },
      desktop: {
        'buy_credit_send_url_v2.php': (f) => this.buyCreditUrl(f),
      },
      api: {
        'discover_services.php': () => this.discoverServices(),
      },
    };
  }

  // The handler for a request path, with the script's name and base; null when none exists.
  route(pathname) {
    for (const [base, prefix] of Object.entries(BASES)) {
      if (!pathname.startsWith(prefix)) continue;
      const script = pathname.slice(prefix.length);
      const handler = this.scripts[base][script];
      if (handler) return { base, script, handler };
    }
    return null;
  }

  authed(fields, then) {
    const account = this.store.authenticate(fields.login, fields.password);
    return account ? then(account) : this.denied(fields.login, KO());
  }

  // A wrong login pair for the account: the script's own refusal, or, for an account whose
  // requests pass a front end that checks them first (refusal "401"), its HTTP 401.
  denied(login, refusal) {
    const account = this.store.findAccount(login);
    return account && account.refusal === '401' ? text('Unauthorized', 401) : refusal;
  }

  authAccount(f) {
    const account = this.store.findAccount(f.login);
    if (!account) return json({ status: 'not_exist', message: 'This account does not exist' });
    if (account.password !== f.password) return json({ status: 'exist', message: 'Wrong password' });
    if (!account.validated) return json({ status: 'disabled', message: 'Phone number not validated' });
    return json({
      status: 'ok',
      email: account.email,
      Username: account.sipUsername,
      Password: account.sipPassword,
      Domain: account.sipDomain,
      proxy: account.sipProxy,
      DisplayName: account.displayName,
      CallerId: account.callerId,
      ...this.store.balanceMembers(account),
      currency: account.currency,
    });
  }

  // Checks a login and password; the code of a password reset counts as a password and,
  // once checked, becomes the account's password.
  checkAuthentication(f) {
    const account = this.store.findAccount(f.login);
    if (account && account.resetCode !== null && f.password === account.resetCode) {
      account.password = account.resetCode;
      account.resetCode = null;
      return json({ status: 'ok' });
    }
    if (account && account.password === f.password) return json({ status: 'ok' });
    return this.denied(f.login, json({ status: 'ko', message: 'Authentication failed' }));
  }

  simpleRegister(f) {
    const email = String(f.adresseMail || '').trim();
    const password = f.motDePasse || '';
    const flags = {
      CompteExiste: this.store.findAccount(email) ? 'KO' : 'OK',
      AdresseMail: validEmail(email) ? 'OK' : 'KO',
      MotDePasse: password.length >= 6 ? 'OK' : 'KO',
    };
    if (Object.values(flags).includes('KO')) return json({ id: '', ...flags });
    const account = this.store.upsertAccount({ email, password, sample: false, validated: false });
    const id = this.store.newId();
    this.store.signUps.set(id, { account, phone: '', code: null });
    return json({ id, ...flags });
  }

  codeValidation(f) {
    const signUp = this.store.signUps.get(String(f.id || ''));
    if (f.enregistrerNumero === '1') {
      if (!signUp) return json({ status: 'ko', message: 'Unknown registration' });
      const digits = digitsOf(f['mobile-number']);
      if (digits.length < 8 || digits.length > 15) return json({ status: 'failed', message: 'Invalid phone number format' });
      const phone = '+' + digits;
      const taken = [...this.store.accounts.values()].some((a) => a !== signUp.account && a.validated && a.phone === phone);
      if (taken) return json({ status: 'KO_NUM_EXI', message: 'This number is already used by another account' });
      signUp.phone = phone;
      signUp.code = this.store.codes.signup;
      return json({ status: 'ok' });
    }
    if (f.enregistrerCode === '1') {
      if (!signUp || signUp.code === null || String(f.code || '').trim() !== signUp.code) {
        return json({ status: 'ko', message: 'Wrong code' });
      }
      const account = signUp.account;
      account.validated = true;
      account.phone = signUp.phone;
      this.store.signUps.delete(String(f.id));
      return json({ status: 'ok', login: account.email, password: account.password });
    }
    return KO();
  }

  getResetPassword(f) {
    const account = this.store.findAccount(f.login);
    if (!account) return json({ status: 'not_exist', message: 'No account with this e-mail address' });
    if (!account.validated) return json({ status: 'account_must_be_verified' });
    const reset = {
      account,
      deviceId: f.deviceId || '',
      email: maskEmail(account.email),
      phonenumber: maskPhone(account.phone),
    };
    this.store.resets.push(reset);
    return json({ status: 'ok', email: reset.email, phonenumber: reset.phonenumber || '0' });
  }

  // The reset is found by the masked value the client shows; the latest one from the same
  // device wins, then the latest one at all.
  setResetPassword(f) {
    const key = f.method === 'mail' ? 'email' : 'phonenumber';
    const candidates = this.store.resets.filter((r) => r[key] !== '' && r[key] === f.data).reverse();
    const reset = candidates.find((r) => r.deviceId === (f.deviceId || '')) || candidates[0];
    if (!reset) return json({ status: 'ko', message: 'No password reset in progress' });
    reset.account.resetCode = this.store.codes.reset;
    return json({ status: 'ok' });
  }

  smsPrice(destination) {
    const digits = digitsOf(destination);
    const key = Object.keys(this.store.tariffs)
      .filter((k) => digits.startsWith(k.split('+')[0]))
      .sort((a, b) => b.length - a.length)[0];
    return key ? Number(this.store.tariffs[key].sms) || 0 : 0.1;
  }

  sendSms(f) {
    return this.authed(f, (account) => {
      const digits = digitsOf(f.numero);
      if (digits.length < 6 || !f.message) return KO();
      const price = this.smsPrice(f.numero);
      if (account.balance < price) return KO();
      this.store.charge(account, price);
      account.sms.unshift({
        id: this.store.newId(),
        destination: '+' + digits,
        contenu: f.message,
        status: 'Sent',
        date: now(),
        prix: price.toFixed(3),
      });
      this.notifier(account);
      return OK();
    });
  }

  getSms(f) {
    return this.authed(f, (account) => json({ get_sms: account.sms }));
  }

  deleteSms(f) {
    return this.authed(f, (account) => {
      const index = account.sms.findIndex((s) => String(s.id) === f.number);
      if (index < 0) return KO();
      account.sms.splice(index, 1);
      return OK();
    });
  }

  buyCreditUrl(f) {
    return this.authed(f, (account) => {
      const token = Buffer.from(account.email).toString('hex');
      return json({ status: 'ok', url: `${this.publicUrl()}/pay/checkout?token=${token}` });
    });
  }

  // The operator of a number for a top-up, or a failure reply.
  recipient(f) {
    const digits = digitsOf(f.phonenumber);
    const operator = digits.length >= 8 ? this.store.operatorFor(digits) : null;
    if (!operator) return { failure: json({ status: 'failed', message: 'Invalid phone number or unsupported operator' }) };
    return { digits, operator };
  }

  convert(amount, from, to) {
    return amount * (RATES[to] || 1) / (RATES[from] || 1);
  }

  airtime(f) {
    const account = this.store.authenticate(f.email, f.password);
    if (!account) return this.denied(f.email, json({ status: 'failed', message: 'Authentication failed' }));
    const target = this.recipient(f);
    if (target.failure) return target.failure;
    const { digits, operator } = target;
    const currency = f.currency || account.currency;
    if (f.topups_list === '1') {
      return json({
        status: 'ok',
        topups_list: this.store.airtimeAmounts,
        descr_topups_list: this.store.airtimeAmounts.map((a) => `${money(Number(a))} ${currency}`),
      });
    }
    const amount = Number(f.amount);
    if (!this.store.airtimeAmounts.map(Number).includes(amount)) return json({ status: 'failed', message: 'Invalid amount' });
    const delivered = money(this.convert(amount * 0.9, currency, operator.currency));
    if (f.estimation === '1') {
      return json({
        status: 'ok',
        country: operator.country,
        carrier: operator.carrier,
        estimate_amount_delivered: delivered,
        estimate_amount_delivered_currency: operator.currency,
        regulatory_fees: money(amount * 0.04),
        regulatory_fees_currency: currency,
        percentage_commission: '3',
        phonenumber: '+' + digits,
      });
    }
    if (f.sent === '1') {
      if (account.balance < amount) return json({ status: 'failed', message: 'Insufficient balance' });
      this.store.charge(account, amount);
      const reference = 'TX-' + this.store.newId();
      account.airtime.unshift({
        id: this.store.newId(), date: now(), number: digits, montant: money(amount), status: '1',
        deliveryinfo: `${operator.country} - ${operator.carrier} - Reference: ${reference}`,
      });
      this.notifier(account);
      return json({
        status: 'ok',
        topup_delivered_amount: delivered,
        currency_topup_delivered_amount: operator.currency,
        recipient: '+' + digits,
        pin_code: '',
      });
    }
    return json({ status: 'failed', message: 'Unknown operation' });
  }

  dataBundle(f) {
    const account = this.store.authenticate(f.email, f.password);
    if (!account) return this.denied(f.email, json({ status: 'failed', message: 'Authentication failed' }));
    const target = this.recipient(f);
    if (target.failure) return target.failure;
    const { digits, operator } = target;
    const products = this.store.dataBundles;
    if (f.topups_list === '1') {
      const list = { status: 'ok' };
      for (const [id, p] of Object.entries(products)) list[id] = { description: p.description, price: p.price };
      return json(list);
    }
    const product = Object.prototype.hasOwnProperty.call(products, f.productId) ? products[f.productId] : null;
    if (!product) return json({ status: 'failed', message: 'Unknown product' });
    if (f.estimation === '1') {
      return json({
        status: 'ok',
        country: operator.country,
        operator: operator.carrier,
        product_name: product.product_name,
        validity: product.validity,
        phonenumber: '+' + digits,
      });
    }
    if (f.sent === '1') {
      const price = Number(product.price);
      if (account.balance < price) return json({ status: 'failed', message: 'Insufficient balance' });
      this.store.charge(account, price);
      account.airtime.unshift({
        id: this.store.newId(), date: now(), number: digits, montant: money(price), status: '1',
        deliveryinfo: `${operator.country} - ${operator.carrier} - Bundle: ${product.product_name}`,
      });
      this.notifier(account);
      return json({
        status: 'ok',
        topup_delivered_amount: product.product_name,
        currency_topup_delivered_amount: '',
        recipient: '+' + digits,
        pin_code: '',
      });
    }
    return json({ status: 'failed', message: 'Unknown operation' });
  }

  referral(f) {
    return this.authed(f, (account) => {
      const sponsor = this.store.findAccount(String(f.email_parrain || '').trim());
      if (!sponsor) return json({ status: 'error', message: 'Sponsor account not found' });
      if (sponsor === account) return json({ status: 'error', message: 'You cannot sponsor yourself' });
      if (account.sponsor) return json({ status: 'error', message: 'A sponsor is already registered for this account' });
      account.sponsor = sponsor.email;
      sponsor.loyalty.points = String((parseInt(sponsor.loyalty.points, 10) || 0) + 50);
      sponsor.loyaltyLogs.unshift({ Datetime: now(), pointsupdate: 50, reasonfr: 'Parrainage', reason: 'Referral' });
      return json({ status: 'success', message: 'Referral registered' });
    });
  }

  // The key arrives as "33 FR": the client sends "33+FR" and PHP decodes the '+' as a space.
  getPrices(f) {
    return this.authed(f, () => {
      const key = String(f.codePays || '').trim().replace(/[ +]/, '+');
      const tariff = this.store.tariffs[key];
      if (!tariff) return json({ status: 'KO', message: 'Unknown destination' });
      const names = tariff.countryName;
      const countryName = typeof names === 'object' && names !== null ? (names[f.language] || names.en) : names;
      return json({ status: 'ok', ...tariff, countryName });
    });
  }

  setCallerId(f) {
    const account = this.store.findAccount(f.login);
    if (!account) return json({ status: 'KO', message: 'Unknown account' });
    const digits = digitsOf(f.callerid);
    if (digits.length < 8 || digits.length > 15) return json({ status: 'failed', message: 'Invalid phone number' });
    const number = '+' + digits;
    const taken = [...this.store.accounts.values()].some((a) => a !== account && a.callerId === number);
    if (taken) return json({ status: 'KO_NUM_EXI' });
    account.pendingCallerId = number;
    account.callerIdCode = this.store.codes.callerId;
    return json({ status: 'OK' });
  }

  confirmCallerId(f) {
    const account = this.store.findAccount(f.login);
    if (!account || account.callerIdCode === null || String(f.code || '').trim() !== account.callerIdCode) {
      return json({ status: 'KO', message: 'Invalid code' });
    }
    account.callerId = account.pendingCallerId;
    account.pendingCallerId = null;
    account.callerIdCode = null;
    return json({ status: 'OK' });
  }

  // The service answers a deletion with HTTP 201 and a status of its own.
  deleteAccount(f) {
    return this.authed(f, (account) => {
      this.store.removeAccount(account);
      return json({ status: 'deleted', message: 'Account deleted' }, 201);
    });
  }

  discoverServices() {
    const origin = this.publicUrl();
    return json({
      status: 'ok',
      api: `${origin}${BASES.androidv3}`,
      push: `${origin.replace(/^https/, 'wss')}/socket.io/`,
    });
  }
}

module.exports = { Api };
