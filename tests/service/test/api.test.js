'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const https = require('https');
const { startService, request, post, control } = require('../testkit/helpers');

const A = 'alice@example.test';
const B = 'bob@example.test';
const AUTH = '/api/androidv3/auth_account.php';

test('service double API', async (t) => {
  const svc = await startService(['--demo']);
  t.after(() => svc.stop());
  await control(svc, 'POST', 'accounts', { email: A, password: 'secret-a', balance: '7.5', currency: 'GBP', balance_raw: null });
  await control(svc, 'POST', 'accounts', { email: B, password: 'secret-b', validated: false });

  await t.test('sign-in answers by account state, with the keys the client reads', async () => {
    const cases = [
      [`login=${A}&password=secret-a&language=en`, 'ok'],
      [`login=${A}&password=wrong&language=en`, 'exist'],
      [`login=nobody@example.test&password=x&language=en`, 'not_exist'],
      [`login=${B}&password=secret-b&language=en`, 'disabled'],
    ];
    for (const [body, status] of cases) {
      const res = await post(svc, AUTH, body);
      assert.equal(res.status, 200);
      assert.equal(JSON.parse(res.body).status, status, body);
    }
    const ok = JSON.parse((await post(svc, AUTH, `login=${A}&password=secret-a&language=en`)).body);
    assert.deepEqual(
      { Username: ok.Username, Password: ok.Password, Domain: ok.Domain, proxy: ok.proxy, Balance: ok.Balance, currency: ok.currency },
      { Username: '1000', Password: 'pw1000', Domain: 'rig.test', proxy: 'sip:localhost:5071;transport=tls', Balance: '7.50', currency: 'GBP' });
    assert.equal('balance_raw' in ok, false, 'balance_raw null leaves the member out');
  });

  await t.test('form bodies are decoded as PHP does and logged as received', async () => {
    const body = `login=x&login=${A}&password=secret-a&codePays=33+FR&language=fr&odd.key=a+b%2Bc%C3%A9%zz`;
    const res = await post(svc, '/api/androidv3/get_prices.php', body);
    assert.equal(JSON.parse(res.body).countryName, 'France', 'the key arrives as "33 FR" and is still found');
    const [entry] = await control(svc, 'GET', 'requests?script=get_prices.php&limit=1');
    assert.equal(entry.body, body);
    assert.equal(entry.fields.login, A, 'a repeated key keeps the last value');
    assert.equal(entry.fields.codePays, '33 FR');
    assert.equal(entry.fields.odd_key, 'a b+cé%zz');
    assert.equal(entry.pairs.length, 6);
    assert.equal(entry.headers['content-type'], 'application/x-www-form-urlencoded');

    const plain = await request(svc, 'POST', '/api/androidv3/get_calls.php', `login=${A}&password=secret-a`, { 'Content-Type': 'text/plain' });
    assert.equal(plain.body, 'KO', 'PHP reads no form fields from another content type');
  });

  await t.test('plain OK/KO where the service answers them, JSON elsewhere, 201 for a deletion', async () => {
    assert.equal((await post(svc, '/api/androidv3/get_sms.php', 'login=x&password=y')).body, 'KO');
    const sent = await post(svc, '/api/androidv3/sms.php', `login=${A}&password=secret-a&numero=+33612345678&message=Hi+there&language=en`);
    assert.equal(sent.body, 'OK');
    const list = JSON.parse((await post(svc, '/api/androidv3/get_sms.php', `login=${A}&password=secret-a`)).body);
    assert.deepEqual([list.get_sms[0].destination, list.get_sms[0].contenu], ['+33612345678', 'Hi there']);
    const url = await post(svc, '/api/desktop/buy_credit_send_url_v2.php', `login=${A}&password=secret-a`);
    assert.match(url.body, /"url":"https:\\\/\\\/localhost:\d+\\\/pay\\\//, 'slashes escaped like json_encode');
    const airtime = JSON.parse((await post(svc, '/api/androidv3/get_airtime.php', `login=${A}&password=secret-a`)).body).airtime;
    assert.deepEqual(airtime.map((r) => r.status), ['1', '0', '1']);
    const gone = await post(svc, '/api/androidv3/delete_account.php', 'login=demo@zentaloop.test&password=demo1234');
    assert.equal(gone.status, 201);
    assert.equal(JSON.parse((await post(svc, AUTH, 'login=demo@zentaloop.test&password=demo1234&language=en')).body).status, 'not_exist');
    assert.equal((await post(svc, '/api/androidv3/none.php', '')).status, 404);
  });

  await t.test('a wrong password is refused in the script\'s words, or with a front end\'s 401', async () => {
    const C = 'carol@example.test';
    await control(svc, 'POST', 'accounts', { email: C, password: 'secret-c' });
    const scripts = [
      ['/api/androidv3/get_calls.php', `login=${C}&password=old`, 'KO'],
      ['/api/androidv3/checkAuthentication.php', `login=${C}&password=old`, '{"status":"ko","message":"Authentication failed"}'],
      ['/api/androidv3/airtime.php', `email=${C}&password=old&phonenumber=+221771234567&topups_list=1`, '{"status":"failed","message":"Authentication failed"}'],
    ];
    for (const [path, body, words] of scripts) {
      const own = await post(svc, path, body);
      assert.deepEqual([own.status, own.body], [200, words], path);
    }
    await control(svc, 'POST', 'accounts', { email: C, refusal: '401' });
    for (const [path, body] of scripts) {
      const front = await post(svc, path, body);
      assert.deepEqual([front.status, front.body], [401, 'Unauthorized'], path);
    }
    assert.equal((await post(svc, '/api/androidv3/get_calls.php', `login=${C}&password=secret-c`)).status, 200);
  });

  await t.test('sign-up, password reset and caller ID flows with the default code', async () => {
    const email = 'new.user@example.test';
    const reg = JSON.parse((await post(svc, '/api/androidv3/simple_register.php',
      `language=en&adresseMail=${email}&motDePasse=pw123456&numero=&country=GB`)).body);
    assert.match(reg.id, /^\d+$/);
    const taken = JSON.parse((await post(svc, '/api/androidv3/simple_register.php',
      `language=en&adresseMail=${email}&motDePasse=pw123456&numero=&country=GB`)).body);
    assert.deepEqual([taken.id, taken.CompteExiste], ['', 'KO']);
    const phone = await post(svc, '/api/androidv3/codevalidation.php', `enregistrerNumero=1&language=en&mobile-number=+447700900555&id=${reg.id}`);
    assert.equal(JSON.parse(phone.body).status, 'ok');
    const wrong = JSON.parse((await post(svc, '/api/androidv3/codevalidation.php', `enregistrerCode=1&language=en&code=9999&id=${reg.id}`)).body);
    assert.equal(wrong.status, 'ko');
    const done = JSON.parse((await post(svc, '/api/androidv3/codevalidation.php', `enregistrerCode=1&language=en&code=1234&id=${reg.id}`)).body);
    assert.deepEqual([done.login, done.password], [email, 'pw123456']);

    const reset = JSON.parse((await post(svc, '/api/androidv3/getResetPassword.php', `login=${email}&process=4321&deviceId=d1`)).body);
    assert.equal(reset.status, 'ok');
    assert.notEqual(reset.email, email, 'the address comes back masked');
    const code = await post(svc, '/api/androidv3/setResetPassword.php', `method=phone&data=${encodeURIComponent(reset.phonenumber)}&deviceId=d1`);
    assert.equal(JSON.parse(code.body).status, 'ok');
    assert.equal(JSON.parse((await post(svc, '/api/androidv3/checkAuthentication.php', `login=${email}&password=1234`)).body).status, 'ok');
    assert.equal(JSON.parse((await post(svc, AUTH, `login=${email}&password=1234&language=en`)).body).status, 'ok');

    assert.equal(JSON.parse((await post(svc, '/api/androidv3/set_callerid.php', `login=${email}&callerid=+447700900555&deviceId=d1`)).body).status, 'OK');
    assert.equal(JSON.parse((await post(svc, '/api/androidv3/set_callerid_confirm.php', `login=${email}&code=1234`)).body).status, 'OK');
    const cid = JSON.parse((await post(svc, '/api/androidv3/get_callerid.php', `login=${email}&password=1234&process=zentaloop`)).body);
    assert.equal(cid.cid, '+447700900555');
  });

  await t.test('forced replies apply to their script and account only, and can fail the transport', async () => {
    await control(svc, 'POST', 'force', { script: 'auth_account.php', login: A, status: 500, body: ' ok ', times: 1 });
    const forced = await post(svc, AUTH, `login=${A}&password=secret-a&language=en`);
    assert.deepEqual([forced.status, forced.body], [500, ' ok ']);
    assert.equal(JSON.parse((await post(svc, AUTH, `login=${A}&password=secret-a&language=en`)).body).status, 'ok', 'times: 1 is used up');

    await control(svc, 'POST', 'force', { script: 'get_calls.php', login: A, malformed: true });
    await control(svc, 'POST', 'force', { script: 'get_loyalty.php', login: A, reset: true });
    await control(svc, 'POST', 'force', { script: 'get_prices.php', login: A, http500: true, delayMs: 300 });
    const malformed = await post(svc, '/api/androidv3/get_calls.php', `login=${A}&password=secret-a`);
    assert.throws(() => JSON.parse(malformed.body), SyntaxError);
    await assert.rejects(post(svc, '/api/androidv3/get_loyalty.php', `login=${A}&password=secret-a`), { code: 'ECONNRESET' });
    const started = Date.now();
    const slow = await post(svc, '/api/androidv3/get_prices.php', `login=${A}&password=secret-a&codePays=33+FR&language=en`);
    assert.equal(slow.status, 500);
    assert.ok(Date.now() - started >= 290, 'the reply waits for delayMs');
    const other = await post(svc, '/api/androidv3/get_calls.php', `login=${B}&password=secret-b`);
    assert.equal(JSON.parse(other.body).calls.length, 3, 'another account still gets the real reply');
  });

  await t.test('forced replies answer as gateways, proxies and PHP back ends do', async () => {
    const C = 'carol@example.test';
    await control(svc, 'POST', 'accounts', { email: C, password: 'secret-c', balance: 100, currency: 'EUR' });
    const SEND = '/api/androidv3/airtime.php';
    const purchase = `email=${C}&password=secret-c&phonenumber=%2B33612345678&amount=10&currency=EUR&sent=1&deviceId=d`;
    const balance = async () => (await control(svc, 'GET', `accounts/${C}`)).balance;
    const force = (rule) => control(svc, 'POST', 'force', { script: 'airtime.php', login: C, times: 1, ...rule });

    await force({ gateway: 502, process: true });
    const gateway = await post(svc, SEND, purchase);
    assert.equal(gateway.status, 502);
    assert.match(gateway.body, /<title>502 Bad Gateway<\/title>/);
    assert.equal(await balance(), 90, 'the back end went on and charged the purchase');

    await force({ gateway: 504 });
    assert.equal((await post(svc, SEND, purchase)).status, 504);
    assert.equal(await balance(), 90, 'without process the script does not run');

    await force({ phpNotice: true });
    const notice = await post(svc, SEND, purchase);
    assert.match(notice.body, /^\{"status":"ok".*\}<br \/>\n<b>Notice<\/b>: .* on line <b>\d+<\/b>/s);
    assert.equal(await balance(), 80);

    await force({ json: 'Insufficient balance', status: 500 });
    const text = await post(svc, SEND, purchase);
    assert.deepEqual([text.status, text.body], [500, '"Insufficient balance"']);

    // What reached the client before the connection dropped or the client gave up.
    const partial = (giveUpMs) => new Promise((resolve, reject) => {
      const req = https.request({ host: 'localhost', port: svc.port, path: SEND, method: 'POST', ca: svc.ca,
        agent: false, headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }, (res) => {
        let bytes = 0;
        const done = () => resolve({ status: res.statusCode, length: Number(res.headers['content-length']), bytes,
          complete: res.complete });
        res.on('data', (chunk) => { bytes += chunk.length; });
        res.on('error', () => {});
        res.on('close', done);
        setTimeout(() => req.destroy(), giveUpMs);
      });
      req.on('error', (err) => { if (err.code !== 'ECONNRESET') reject(err); });
      req.end(purchase);
    });

    await force({ cutOff: true });
    const cut = await partial(5000);
    assert.equal(cut.status, 200);
    assert.ok(!cut.complete && cut.bytes > 0 && cut.bytes < cut.length, `half of the body: ${JSON.stringify(cut)}`);
    assert.equal(await balance(), 70);

    await force({ stallAfterHeaders: true });
    const stalled = await partial(300);
    assert.equal(stalled.status, 200);
    assert.ok(stalled.length > 0 && stalled.bytes === 0, `headers only: ${JSON.stringify(stalled)}`);
    assert.equal(await balance(), 60);

    await force({ reset: true, process: true });
    await assert.rejects(post(svc, SEND, purchase), { code: 'ECONNRESET' });
    assert.equal(await balance(), 50, 'the purchase went through before the connection dropped');

    // A front that redirects once the back end has run the purchase.
    await force({ status: 302, body: '', headers: { Location: '/login?next=x' }, process: true });
    const redirect = await post(svc, SEND, purchase);
    assert.deepEqual([redirect.status, redirect.headers.location, redirect.body], [302, '/login?next=x', '']);
    assert.equal(await balance(), 40);
  });

  await t.test('a rule writes its text in the encoding it names, with the headers it gives', async () => {
    await control(svc, 'POST', 'force', { script: 'get_loyalty.php', login: A, times: 1, status: 400,
      body: 'Crédit épuisé', contentType: 'text/plain; charset=ISO-8859-1', encoding: 'latin1',
      headers: { 'X-Note': 'n' } });
    const res = await post(svc, '/api/androidv3/get_loyalty.php', `login=${A}&password=secret-a`);
    assert.equal(res.status, 400);
    assert.equal(res.headers['content-type'], 'text/plain; charset=ISO-8859-1');
    assert.equal(res.headers['x-note'], 'n');
    assert.deepEqual(res.bytes, Buffer.from('Cr\xe9dit \xe9puis\xe9', 'latin1'));
    assert.equal(Number(res.headers['content-length']), res.bytes.length);
    await assert.rejects(control(svc, 'POST', 'force', { script: 'x.php', encoding: 'koi9' }), /unknown encoding/);
    await assert.rejects(control(svc, 'POST', 'force', { script: 'x.php', headers: { Location: 3 } }),
      /headers must be an object of texts/);
  });
});
