'use strict';
// Default data of a fresh service: tariffs, top-up offers and the sample history that a new
// account is given. Every call returns new objects, so state never leaks between resets.

const TARIFFS = [
  // key, English name, French name, call, sms, pass price, pass enabled, flag file
  ['33+FR', 'France', 'France', '0.019', '0.090', '4.99', 1, 'fr.png'],
  ['44+GB', 'United Kingdom', 'Royaume-Uni', '0.021', '0.080', '5.99', 1, 'gb.png'],
  ['1+US', 'United States', 'États-Unis', '0.012', '0.050', '3.99', 1, 'us.png'],
  ['49+DE', 'Germany', 'Allemagne', '0.023', '0.090', '5.99', 1, 'de.png'],
  ['32+BE', 'Belgium', 'Belgique', '0.025', '0.090', '0', 0, 'be.png'],
  ['41+CH', 'Switzerland', 'Suisse', '0.039', '0.100', '0', 0, 'ch.png'],
  ['34+ES', 'Spain', 'Espagne', '0.020', '0.080', '4.99', 1, 'es.png'],
  ['39+IT', 'Italy', 'Italie', '0.022', '0.080', '4.99', 1, 'it.png'],
  ['7+RU', 'Russia', 'Russie', '0.150', '0.120', '0', 0, 'ru.png'],
  ['91+IN', 'India', 'Inde', '0.015', '0.060', '2.99', 1, 'in.png'],
  ['86+CN', 'China', 'Chine', '0.018', '0.070', '0', 0, 'cn.png'],
  ['212+MA', 'Morocco', 'Maroc', '0.290', '0.150', '9.99', 1, 'ma.png'],
  ['213+DZ', 'Algeria', 'Algérie', '0.350', '0.150', '9.99', 1, 'dz.png'],
  ['216+TN', 'Tunisia', 'Tunisie', '0.320', '0.150', '0', 0, 'tn.png'],
  ['221+SN', 'Senegal', 'Sénégal', '0.240', '0.140', '7.99', 1, 'sn.png'],
  ['225+CI', "Côte d'Ivoire", "Côte d'Ivoire", '0.270', '0.140', '7.99', 1, 'ci.png'],
  ['237+CM', 'Cameroon', 'Cameroun', '0.260', '0.140', '7.99', 1, 'cm.png'],
  ['262+RE', 'Réunion', 'La Réunion', '0.090', '0.090', '0', 0, 're.png'],
];

function tariffs() {
  const out = {};
  for (const [key, en, fr, price, sms, passPrice, passEnabled, filename] of TARIFFS) {
    out[key] = { countryName: { en, fr }, price, sms, pass_price: passPrice, pass_is_enabled: passEnabled, filename };
  }
  return out;
}

// Mobile operators by dialling prefix, for the airtime and data-bundle replies.
const OPERATORS = [
  ['33', 'France', 'Orange France', 'EUR'],
  ['44', 'United Kingdom', 'Vodafone UK', 'GBP'],
  ['1', 'United States', 'AT&T', 'USD'],
  ['212', 'Morocco', 'Maroc Telecom', 'MAD'],
  ['221', 'Senegal', 'Orange Senegal', 'XOF'],
  ['225', "Côte d'Ivoire", 'MTN Côte d\'Ivoire', 'XOF'],
  ['237', 'Cameroon', 'MTN Cameroon', 'XAF'],
];

function operators() {
  return OPERATORS.map(([prefix, country, carrier, currency]) => ({ prefix, country, carrier, currency }));
}

function airtimeAmounts() {
  return ['5', '10', '20', '50'];
}

function dataBundles() {
  return {
    'DB-1GB': { description: '1 GB  data,   valid 30 days', price: '5.00', product_name: '1 GB', validity: '30 days' },
    'DB-5GB': { description: '5 GB data, valid 30 days', price: '15.00', product_name: '5 GB', validity: '30 days' },
    'DB-500MB': { description: '500 MB data, valid 7 days', price: '2.50', product_name: '500 MB', validity: '7 days' },
  };
}

// A short history in the loosely keyed shape the service's scripts return.
function sampleSms() {
  return [
    { id: '9001', destination: '+33612345678', contenu: 'On my way, see you at 8', status: 'Delivered', date: '2024-05-02 14:03:11', prix: '0.090' },
    { id: '9002', destination: '+221771234567', contenu: '', message: 'Bien reçu, merci !', status: 'Pending', date: '2024-05-03 09:41:52', prix: ' 0.140 ' },
  ];
}

function sampleCalls() {
  return [
    { id: 7001, date_appel: '2024-05-02 18:20:05', numero_appele: '0033612345678', duree_appel: '125', prix_appele: '0.040', pays_appele: 'France', operator: 'Orange', nom_contact: 'Alice' },
    { id: 7002, date_appel: '2024-05-03 08:02:44', numero_appele: '', number: '221771234567', duree_appel: '0', prix_appele: '0', pays_appele: 'Senegal', operator: 'Orange Senegal' },
    { id: 7003, date: '2024-05-04 21:15:00', numero_appele: '+447700900123', duree_appel: ' 64 ', montant: 0.02, pays: 'United Kingdom', carrier: 'Vodafone UK' },
  ];
}

function sampleAirtime() {
  return [
    { id: 8001, date: '2024-04-28 10:00:00', number: '33612345678', montant: '10.00', status: '1', deliveryinfo: 'France - Orange France - Reference: TX-558210' },
    { id: 8002, date: '2024-04-29 16:30:12', number: '221771234567', montant: '5.00', status: '0', deliveryinfo: 'Operator unavailable' },
    { id: 8003, date: '2024-04-30 11:12:13', number: '237650001122', montant: '20.00', status: '1', deliveryinfo: 'Cameroon - MTN Cameroon - PIN: 4417-2210' },
  ];
}

// A long history for load tests: `count` calls and as many top-ups, ids 1 to count in order, in
// the loose shapes the service mixes (old and new number keys, text and numeric figures,
// missed calls, failed top-ups).
const COUNTRIES = ['France', 'Senegal', 'Cameroon', 'Morocco', 'United Kingdom'];
const CARRIERS = ['Orange', 'MTN', 'Maroc Telecom', 'Vodafone UK', 'Free'];

function day(i) {
  return String(1 + (i % 28)).padStart(2, '0');
}

function manyCalls(count) {
  const rows = [];
  for (let i = 0; i < count; i += 1) {
    const number = String(33600000000 + i);
    const row = { id: i + 1, date_appel: `2024-05-${day(i)} 18:20:05` };
    if (i % 2) row.numero_appele = `00${number}`;
    else row.number = number;
    row.duree_appel = i % 7 === 0 ? '0' : i % 3 === 0 ? i % 3600 : ` ${i % 3600} `;
    if (i % 4 === 0) row.montant = (i % 100) / 100;
    else row.prix_appele = ((i % 1000) / 1000).toFixed(3);
    row[i % 5 ? 'pays_appele' : 'country'] = COUNTRIES[i % COUNTRIES.length];
    row[i % 3 ? 'operator' : 'nom_operateur'] = CARRIERS[i % CARRIERS.length];
    if (i % 6 === 0) row.nom_contact = `Contact ${i}`;
    rows.push(row);
  }
  return rows;
}

function manyAirtime(count) {
  const rows = [];
  for (let i = 0; i < count; i += 1) {
    const delivered = i % 5 !== 0;
    rows.push({
      id: i + 1,
      date: `2024-04-${day(i)} 10:00:00`,
      number: String(33600000000 + i),
      montant: `${5 * (1 + (i % 10))}.00`,
      status: delivered ? '1' : '0',
      deliveryinfo: delivered
        ? `${COUNTRIES[i % COUNTRIES.length]} - ${CARRIERS[i % CARRIERS.length]} - Reference: TX-${100000 + i}`
        : 'Operator unavailable',
    });
  }
  return rows;
}

function sampleLoyalty() {
  return { points: '120', expirationdate: '2025-12-31' };
}

function sampleLoyaltyLogs() {
  return [
    { Datetime: '2024-04-01 12:00:00', pointsupdate: 100, reasonfr: 'Bonus de bienvenue', reason: 'Welcome bonus' },
    { Datetime: '2024-04-15 08:30:00', pointsupdate: '50', reasonfr: '', reason: 'Top-up reward' },
    { Datetime: '2024-05-01 19:45:00', pointsupdate: '-30', reasonfr: 'Points utilisés', reason: 'Points redeemed' },
  ];
}

module.exports = {
  tariffs, operators, airtimeAmounts, dataBundles,
  sampleSms, sampleCalls, sampleAirtime, sampleLoyalty, sampleLoyaltyLogs,
  manyCalls, manyAirtime,
};
