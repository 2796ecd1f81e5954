'use strict';

// An independent Signal-protocol sender for the decryption tests: reads a plan as JSON on stdin, builds a
// session from the recipient's pre-key bundle with the npm package "libsignal" and writes the encrypted
// messages as JSON on stdout.
//
// Plan: {
//   "bundle": {"registrationId", "identityKey", "signedPreKey": {"keyId", "publicKey", "signature"},
//              "preKey": {"keyId", "publicKey"} (optional)},        keys in Base64
//   "messages": [{"text": "..."} or {"hex": "..."}],                  in sending order
//   "acknowledgedAfter": n   (optional) after n messages the sender behaves as if the recipient had
//                            answered: later messages are ordinary messages instead of pre-key messages
// }
// Output: {"identityKey", "registrationId", "messages": [{"type", "body"}]}, type 3 = pre-key message.

const libsignal = require('libsignal');

class MemoryStore {
    constructor() {
        this.identity = libsignal.curve.generateKeyPair();
        this.registrationId = libsignal.keyhelper.generateRegistrationId();
        this.sessions = new Map();
    }
    async getOurIdentity() { return this.identity; }
    async getOurRegistrationId() { return this.registrationId; }
    async isTrustedIdentity() { return true; }
    async loadSession(address) { return this.sessions.get(address); }
    async storeSession(address, record) { this.sessions.set(address, record); }
}

async function main() {
    const chunks = [];
    for await (const chunk of process.stdin) chunks.push(chunk);
    const plan = JSON.parse(Buffer.concat(chunks).toString('utf8'));
    const b64 = (text) => Buffer.from(text, 'base64');

    const store = new MemoryStore();
    const address = new libsignal.ProtocolAddress('recipient', 1);
    const bundle = plan.bundle;
    const device = {
        registrationId: bundle.registrationId,
        identityKey: b64(bundle.identityKey),
        signedPreKey: {
            keyId: bundle.signedPreKey.keyId,
            publicKey: b64(bundle.signedPreKey.publicKey),
            signature: b64(bundle.signedPreKey.signature),
        },
    };
    if (bundle.preKey) {
        device.preKey = { keyId: bundle.preKey.keyId, publicKey: b64(bundle.preKey.publicKey) };
    }
    await new libsignal.SessionBuilder(store, address).initOutgoing(device);

    const cipher = new libsignal.SessionCipher(store, address);
    const out = [];
    for (let i = 0; i < plan.messages.length; i++) {
        if (plan.acknowledgedAfter !== undefined && i === plan.acknowledgedAfter) {
            // What the sender does when it decrypts the recipient's first reply.
            const record = store.sessions.get(address.toString());
            delete record.getOpenSession().pendingPreKey;
        }
        const m = plan.messages[i];
        const data = m.hex !== undefined ? Buffer.from(m.hex, 'hex') : Buffer.from(m.text, 'utf8');
        const encrypted = await cipher.encrypt(data);
        out.push({ type: encrypted.type, body: encrypted.body.toString('base64') });
    }
    process.stdout.write(JSON.stringify({
        identityKey: store.identity.pubKey.toString('base64'),
        registrationId: store.registrationId,
        messages: out,
    }));
}

main().catch((error) => {
    process.stderr.write(String(error && error.stack || error) + '\n');
    process.exit(1);
});
