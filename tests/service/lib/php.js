'use strict';
// The service is written in PHP: form bodies are read the way PHP fills $_POST, and JSON
// replies are written the way json_encode() writes them with its default flags.

// urldecode(): '+' is a space, %XX is a byte, a '%' not followed by two hex digits stays as is.
function urldecode(text) {
  const bytes = [];
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '+') {
      bytes.push(0x20);
    } else if (c === '%' && /^[0-9a-fA-F]{2}$/.test(text.substr(i + 1, 2))) {
      bytes.push(parseInt(text.substr(i + 1, 2), 16));
      i += 2;
    } else {
      for (const b of Buffer.from(c, 'utf8')) bytes.push(b);
    }
  }
  return Buffer.from(bytes).toString('utf8');
}

// PHP turns '.' and ' ' in variable names into '_' and drops leading spaces.
function mangleKey(key) {
  return key.replace(/^ +/, '').replace(/[. ]/g, '_');
}

// parse_str() on a body: pairs split at '&', name and value at the first '=';
// a pair with an empty name is skipped; a repeated name keeps the last value.
function parseForm(body) {
  const pairs = [];
  for (const part of body.split('&')) {
    if (part === '') continue;
    const eq = part.indexOf('=');
    const rawKey = eq < 0 ? part : part.slice(0, eq);
    const rawValue = eq < 0 ? '' : part.slice(eq + 1);
    const key = mangleKey(urldecode(rawKey));
    if (key === '') continue;
    pairs.push([key, urldecode(rawValue)]);
  }
  const fields = {};
  for (const [k, v] of pairs) fields[k] = v;
  return { pairs, fields };
}

// PHP fills $_POST only for form content types.
function isFormContentType(contentType) {
  return /^application\/x-www-form-urlencoded\b/i.test(contentType || '');
}

// json_encode(): slashes escaped as "\/", every non-ASCII UTF-16 unit as \uXXXX.
// Outside strings the JSON text is pure ASCII without '/', so plain replacement is exact.
function jsonEncode(value) {
  return JSON.stringify(value)
    .replace(/\//g, '\\/')
    .replace(/[\u0080-\uffff]/g, (ch) => '\\u' + ch.charCodeAt(0).toString(16).padStart(4, '0'));
}

module.exports = { urldecode, parseForm, isFormContentType, jsonEncode };
