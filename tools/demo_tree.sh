#!/usr/bin/env bash
# Writes the small demo project that the README's pictures search:
#
#     tools/demo_tree.sh FOLDER
#
# The files are fixed, with fixed times, so that the pictures come out the
# same on every machine.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: demo_tree.sh FOLDER" >&2; exit 2; }
root=$1
mkdir -p "$root/src/storage" "$root/src/report" "$root/docs"

cat > "$root/src/main.cpp" <<'EOF'
// The inventory tool: reads the stock file and prints what runs low.
#include <cstdio>

#include "report/low_stock.h"
#include "storage/stock_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: inventory STOCK-FILE\n");
        return 2;
    }
    const Stock stock = ReadStock(argv[1]);
    if (stock.items.empty()) return 1;
    PrintLowStock(stock, 10);
    return 0;
}
EOF

cat > "$root/src/storage/stock_file.h" <<'EOF'
// The stock file: one item per line, "name;count;price".
#pragma once

#include <string>
#include <vector>

struct Item {
    std::string name;
    int count = 0;
    double price = 0.0;
};

struct Stock {
    std::vector<Item> items;
};

/// Reads the stock file at `path`; an unreadable file gives an empty stock.
Stock ReadStock(const std::string& path);
EOF

cat > "$root/src/storage/stock_file.cpp" <<'EOF'
// Reading the stock file line by line.
#include "storage/stock_file.h"

#include <fstream>
#include <sstream>

namespace {

bool ParseItem(const std::string& line, Item& item) {
    std::istringstream fields(line);
    std::string count;
    std::string price;
    if (!std::getline(fields, item.name, ';')) return false;
    if (!std::getline(fields, count, ';')) return false;
    if (!std::getline(fields, price)) return false;
    item.count = std::stoi(count);
    item.price = std::stod(price);
    return true;
}

}  // namespace

Stock ReadStock(const std::string& path) {
    Stock stock;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        Item item;
        if (ParseItem(line, item)) stock.items.push_back(item);
    }
    return stock;
}
EOF

cat > "$root/src/report/low_stock.h" <<'EOF'
// The report of items that run low.
#pragma once

#include "storage/stock_file.h"

/// Prints every item with fewer than `limit` pieces, with its value.
void PrintLowStock(const Stock& stock, int limit);
EOF

cat > "$root/src/report/low_stock.cpp" <<'EOF'
// Printing the items that run low, lowest first.
#include "report/low_stock.h"

#include <algorithm>
#include <cstdio>

namespace {

double Value(const Item& item) {
    return item.count * item.price;
}

}  // namespace

void PrintLowStock(const Stock& stock, int limit) {
    std::vector<Item> low;
    for (const Item& item : stock.items)
        if (item.count < limit) low.push_back(item);
    std::sort(low.begin(), low.end(), [](const Item& a, const Item& b) {
        return a.count < b.count;
    });
    for (const Item& item : low)
        std::printf("%-20s %4d %10.2f\n", item.name.c_str(), item.count, Value(item));
}
EOF

cat > "$root/docs/notes.txt" <<'EOF'
Inventory tool - notes

The stock file holds one item per line: name;count;price.
Items with fewer than ten pieces are listed, lowest first.
A line that cannot be read is left out; the tool does not return an error for it.
EOF

find "$root" -exec touch -d '2026-03-14 09:30:00' {} +
