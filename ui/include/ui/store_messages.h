// What the programs tell a person when the store did not answer (no
// network, a certificate not trusted): not a refused password, not an empty
// list, but the connection, which is what they can check.
#pragma once

#include <QString>

namespace lumeno::ui {

inline QString StoreUnreachableText() {
  return QStringLiteral("스토어에 연결하지 못하였습니다.\n네트워크 연결을 확인한 뒤 다시 시도해 주세요.");
}

}  // namespace lumeno::ui
