#pragma once
// Opt-in for tests that run the program against a local HTTPS server: the CA file named
// by TESSEL_PROBE_CA_FILE joins the certificates the program trusts (Qt reads no
// SSL_CERT_FILE). Answers how many certificates were added.

int TrustProbeCaFile();
