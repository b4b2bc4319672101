// Prepended to the Node runner's script. The start-up makes /dev/random
// from the global `crypto`, whose first touch loads Node's web crypto: a
// few milliseconds of every run. torva reads no random device, so the
// module is loaded only when something asks for random bytes.
var crypto = { getRandomValues: (bytes) => globalThis.crypto.getRandomValues(bytes) };
