#!/usr/bin/env bash
# The layer check on small trees: each row adds one #include to a file and says whether
# the check must refuse it. A refusal must name the file and the line.
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# file | the include line | expected: ok or refused
cases=(
  'platform/comm/port.cpp|#include "platform/registry/registry.h"|ok'
  'platform/comm/port.cpp|#include "settings/comm_settings.h"|refused'
  'platform/ui/box.h|#include "../../app/main_frame.h"|refused'
  'settings/record.cpp|#include "transfer/transfer.h"|refused'
  'transfer/worker.cpp|#include "settings/comm_settings.h"|ok'
  'transfer/worker.cpp|#include "settings/comm_settings_dlg.h"|refused'
  'view/pane.cpp|#include "transfer/text_pane.h"|ok'
  'view/points.cpp|#include "survey/format.h"|ok'
  'survey/reader.cpp|#include "platform/mbcs/mbcs.h"|ok'
  'survey/reader.cpp|#include "transfer/transfer.h"|refused'
  'survey/reader.cpp|#include "settings/comm_settings.h"|refused'
  'transfer/worker.cpp|#include "survey/point.h"|refused'
  'geo/crs.cpp|#include "survey/point.h"|ok'
  'geo/crs.cpp|#include "platform/mbcs/pane_codec.h"|ok'
  'geo/crs.cpp|#include "view/points/points_panel.h"|refused'
  'geo/crs.cpp|#include "settings/comm_settings.h"|refused'
  'survey/reader.cpp|#include "geo/crs.h"|refused'
  'view/points.cpp|#include "geo/crs.h"|ok'
  'view/pane.cpp|  #  include <app/tevra_app.h>|refused'
  'view/pane.cpp|#include "tests/support/wait_until.h"|refused'
  'view/pane.cpp|#include "pane_local.h"|ok'
  'app/frame.cpp|#include "view/tevra_view.h"|ok'
  'app/frame.cpp|#include <QMainWindow>|ok'
)

for row in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$row"
  tree="$scratch/tree"
  rm -rf "$tree"
  mkdir -p "$tree/app" "$tree/view" "$(dirname "$tree/$file")"
  printf '// a file of the layer\n' >"$tree/app/main_frame.h"
  printf '// a file of the layer\n' >"$tree/view/pane_local.h"
  printf '#pragma once\n%s\n' "$include" >"$tree/$file"
  if output=$(bash "$check" "$tree" 2>&1); then got=ok; else got=refused; fi
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $file with '$include': $got, expected $expected"$'\n'"$output"
    failures=$((failures + 1))
  elif [[ $got == refused && $output != *"$file:2:"* ]]; then
    echo "FAIL: the refusal of '$include' does not name $file:2"$'\n'"$output"
    failures=$((failures + 1))
  fi
done

# A tree without sources is an error, not a pass.
mkdir -p "$scratch/empty"
if bash "$check" "$scratch/empty" >/dev/null 2>&1; then
  echo "FAIL: an empty tree passed"
  failures=$((failures + 1))
fi

echo "${#cases[@]} cases, $failures failure(s)"
((failures == 0))
