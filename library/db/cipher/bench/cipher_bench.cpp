// The cost of one enciphered value: a column value of download.db (AES-128
// ECB with padding, as each row read and written goes through the cipher)
// and a settings value (CBC, its vector drawn by init), encrypted and
// decrypted once per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cipher/cipher.h"

namespace {

void roundTrip(benchmark::State& state, const char16_t* transformation) {
  const uint8_t keyBytes[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  auto key = FW::RefPtr<Crypt::Key>::adopt(new Crypt::Key(keyBytes, 16));
  auto cipher = Crypt::Cipher::getInstance(transformation);
  const uint8_t value[] = "M0123456789";
  uint8_t sealed[64], vector[16] = {}, opened[64];
  for (auto _ : state) {
    cipher->init(Crypt::Cipher::ENCRYPT_MODE, key.get(), nullptr);
    const int32_t length = cipher->doFinal(value, sizeof value, sealed, sizeof sealed);
    cipher->getIV(vector, sizeof vector);
    auto iv = FW::RefPtr<Crypt::AlgorithmParameterSpec>::adopt(new Crypt::IvParameterSpec(vector, 16));
    cipher->init(Crypt::Cipher::DECRYPT_MODE, key.get(), iv.get());
    benchmark::DoNotOptimize(cipher->doFinal(sealed, length, opened, sizeof opened));
  }
}

void ColumnValueEcb(benchmark::State& state) { roundTrip(state, u"AES/ECB/PKCS7Padding"); }
void SettingsValueCbc(benchmark::State& state) { roundTrip(state, u"AES/CBC/PKCS7Padding"); }

BENCHMARK(ColumnValueEcb);
BENCHMARK(SettingsValueCbc);

}  // namespace
