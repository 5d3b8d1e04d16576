'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startService, control, until, PushClient } = require('../testkit/helpers');

const A = 'alice@example.test';
const B = 'bob@example.test';

test('service double push channel', async (t) => {
  const svc = await startService();
  t.after(() => svc.stop());
  await control(svc, 'POST', 'accounts', { email: A, password: 'pa', balance: 12.5, currency: 'EUR', pass: 1, minused: 12, maxused: 60 });

  await t.test('events reach only the joined user, and the join is logged', async () => {
    const a = new PushClient(svc);
    const b = new PushClient(svc);
    const open = await a.join(A);
    await b.join(B);
    assert.deepEqual([open.pingInterval, open.pingTimeout], [25000, 5000]);
    await a.next((f) => f === '40');
    await until(async () => (await control(svc, 'GET', 'push/connections')).filter((c) => c.logins.length).length === 2);

    const balance = await control(svc, 'POST', 'push/event', { email: A, event: 'update_balance' });
    assert.equal(balance.delivered, 1);
    const frame = await a.next((f) => f.startsWith('42'));
    assert.deepEqual(JSON.parse(frame.slice(2)),
      [A, { action: 'update_balance', balance: '12.50', currency: 'EUR', pass: 1, minused: 12, maxused: 60 }]);

    await control(svc, 'POST', 'push/event', { email: A, event: 'show_popup', payload: { title: 'Hi', body: 'Text' }, asString: true });
    await control(svc, 'POST', 'push/event', { email: A, event: 'force_logout' });
    await a.next((f) => f.startsWith('42["force_logout_'));
    assert.deepEqual(a.frames.filter((f) => f.startsWith('42')).slice(1).map((f) => JSON.parse(f.slice(2))), [
      [A, '{"action":"show_popup","title":"Hi","body":"Text"}'],
      [`force_logout_${A}`, {}],
    ]);
    assert.equal(b.frames.some((f) => f.startsWith('42')), false, 'the other user got nothing');

    const received = await control(svc, 'GET', 'push/log?kind=in');
    assert.ok(received.some((e) => e.frame === `42["system",{"login":"${A}"}]`));
    await Promise.all([a.close(), b.close()]);
  });

  await t.test('pings: the server closes a silent client, answers pings, and can ping itself', async () => {
    await control(svc, 'POST', 'push/settings', { pingInterval: 300, pingTimeout: 200 });
    const mute = new PushClient(svc);
    const open = await mute.join(A);
    assert.deepEqual([open.pingInterval, open.pingTimeout], [300, 200]);
    const closedAfter = Date.now();
    await mute.closed;
    assert.ok(Date.now() - closedAfter < 2000, 'closed for want of client pings');

    const pinger = new PushClient(svc);
    await pinger.join(A);
    const timer = setInterval(() => pinger.send('2'), 250);
    await new Promise((resolve) => setTimeout(resolve, 1200));
    assert.ok(pinger.frames.filter((f) => f === '3').length >= 3, 'pongs answer the client pings');

    await control(svc, 'POST', 'push/settings', { silent: true });
    const before = pinger.frames.length;
    await new Promise((resolve) => setTimeout(resolve, 700));
    assert.equal(pinger.frames.length, before, 'a silent server answers nothing');

    await control(svc, 'POST', 'push/settings', { silent: false, serverPings: true });
    const pinged = pinger.frames.length;
    await pinger.next((f) => f === '2', 1500, pinged);
    clearInterval(timer);
    await pinger.close();
    await control(svc, 'POST', 'push/settings', { serverPings: false, pingInterval: 25000, pingTimeout: 5000 });
  });

  await t.test('refused and dropped connections', async () => {
    await control(svc, 'POST', 'push/settings', { refuse: 'http' });
    const refused = new PushClient(svc);
    await refused.closed;
    assert.match(String(refused.error && refused.error.message), /503/);
    await control(svc, 'POST', 'push/settings', { refuse: false });

    const kept = new PushClient(svc);
    await kept.join(A);
    assert.deepEqual(await control(svc, 'POST', 'push/drop', { mode: 'disconnect' }), { dropped: 1 });
    await kept.closed;
    assert.ok(kept.frames.includes('41'), 'a Socket.IO disconnect precedes the close');
    const attempts = await control(svc, 'GET', 'push/log?kind=attempt');
    assert.equal(attempts.filter((e) => e.refused === 'http').length, 1);
  });
});
