#!/usr/bin/env node
'use strict';
// Local stand-in for the service: HTTPS API, push channel and control endpoint on one port.
// Usage: node server.js (--pki DIR | --cert FILE --key FILE) [--port N] [--demo] [options]
// See README.md for every option and the control endpoint.

const fs = require('fs');
const path = require('path');
const { Service } = require('./lib/service');

const OPTIONS = {
  '--port': ['port', 'ZTL_SERVICE_PORT', '8443'],
  '--pki': ['pki', 'ZTL_TEST_PKI', ''],
  '--cert': ['cert', null, ''],
  '--key': ['key', null, ''],
  '--port-file': ['portFile', null, ''],
  '--demo-email': ['demoEmail', 'ZTL_DEMO_EMAIL', 'demo@zentaloop.test'],
  '--demo-password': ['demoPassword', 'ZTL_DEMO_PASSWORD', 'demo1234'],
  '--sip-user': ['sipUser', 'ZTL_RIG_SIP_USER', '1000'],
  '--sip-pass': ['sipPass', 'ZTL_RIG_SIP_PASS', 'pw1000'],
  '--sip-domain': ['sipDomain', 'ZTL_RIG_SIP_DOMAIN', 'rig.test'],
  '--sip-proxy': ['sipProxy', 'ZTL_RIG_SIP_PROXY', 'sip:localhost:5071;transport=tls'],
  '--code': ['code', 'ZTL_SERVICE_CODE', '1234'],
  '--ping-interval': ['pingInterval', null, '25000'],
  '--ping-timeout': ['pingTimeout', null, '5000'],
};
const FLAGS = { '--demo': 'demo', '--quiet': 'quiet' };

function usage(message) {
  if (message) process.stderr.write(`server.js: ${message}\n`);
  process.stderr.write('usage: node server.js (--pki DIR | --cert FILE --key FILE) [--port N] [--demo] '
    + `[--quiet] [${Object.keys(OPTIONS).filter((o) => !['--pki', '--cert', '--key', '--port'].includes(o)).join(' X] [')} X]\n`);
  process.exit(2);
}

function parseArgs(argv) {
  const args = {};
  for (const [name, env, fallback] of Object.values(OPTIONS)) args[name] = (env && process.env[env]) || fallback;
  for (const flag of Object.values(FLAGS)) args[flag] = false;
  for (let i = 0; i < argv.length; i++) {
    const [option, inline] = argv[i].split(/=(.*)/s);
    if (FLAGS[option]) {
      args[FLAGS[option]] = true;
    } else if (OPTIONS[option]) {
      const value = inline !== undefined ? inline : argv[++i];
      if (value === undefined) usage(`${option} needs a value`);
      args[OPTIONS[option][0]] = value;
    } else {
      usage(`unknown argument ${argv[i]}`);
    }
  }
  if (args.pki) {
    args.cert = args.cert || path.join(args.pki, 'server.pem');
    args.key = args.key || path.join(args.pki, 'server.key');
  }
  if (!args.cert || !args.key) usage('a certificate is needed: --pki DIR or --cert and --key');
  for (const name of ['port', 'pingInterval', 'pingTimeout']) {
    if (!/^\d+$/.test(args[name])) usage(`${name} must be a number`);
    args[name] = Number(args[name]);
  }
  return args;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const service = new Service({
    cert: fs.readFileSync(args.cert),
    key: fs.readFileSync(args.key),
    port: args.port,
    hosts: ['127.0.0.1', '::1'],
    sip: { username: args.sipUser, password: args.sipPass, domain: args.sipDomain, proxy: args.sipProxy },
    codes: { signup: args.code, reset: args.code, callerId: args.code },
    pingInterval: args.pingInterval,
    pingTimeout: args.pingTimeout,
    demo: args.demo ? { email: args.demoEmail, password: args.demoPassword } : null,
    log: args.quiet ? () => {} : (line) => process.stdout.write(`${line}\n`),
  });
  const port = await service.start();
  const stop = () => service.stop().then(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  process.stdout.write(`service listening on https://localhost:${port} (${service.addresses.join(', ')})\n`);
  if (args.demo) {
    process.stdout.write(`demo account: e-mail ${args.demoEmail}  password ${args.demoPassword}\n`);
  }
  if (args.portFile) fs.writeFileSync(args.portFile, `${port}\n`);
  process.stdout.write(`READY port=${port}\n`);
}

main().catch((err) => {
  process.stderr.write(`server.js: ${err.message}\n`);
  process.exit(1);
});
