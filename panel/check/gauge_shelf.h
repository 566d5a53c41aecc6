// The gauge libraries a panel can reach, and what each is: the folders'
// .gau files, each read once from its bytes (no code run) for the gauges it
// holds, its natural size and its still face. The gauges listing is made of
// it (gauges_command.h); a gallery of a panel's libraries can be too
// (shelfOfPanel).
//
// Check's rules of which library a gauge line means (resolveGauge,
// nearestName) are used as written, over the shelf: the panel's file view
// (panel_file_view.h) hands them the folders' files and gauge names as the
// shelf read them (holdsFolder, listFolder, namesOf), so thousands of gauge
// lines over a folder of hundreds of libraries read no file again.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/check/panel_check_disk.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/panel_file_view.h"
#include "panel/still/gauge_name.h"
#include "panel/still/still_picture.h"

namespace panel {

// The longest library a host reads for its facts: a gauge is a few pages,
// and the bench loads no image larger than this.
constexpr uint64_t kMaxShelfLibraryBytes = 16u << 20;

struct ShelfLibrary {
    enum class State { Unread, Gauge, NotLibrary, TooLarge, Unreadable };
    char path[kJoinedPathChars] = {};   // as the host joins it
    char shown[kJoinedPathChars] = {};  // as the listing names it ('/' between folders)
    int folder = 0;                     // its folder on the shelf
    uint64_t bytes = 0;
    State state = State::Unread;
    GaugeNames names;
    bool face = false;  // a still picture was read
    int32_t width = 0, height = 0;
    int leftOut = 0;
    char why[kSentenceChars] = {};  // no face, or not read: why
};

struct ShelfFolder {
    char path[kJoinedPathChars] = {};
    int first = 0, count = 0;  // its libraries, in folded name order
};

namespace detail {

// An in-place heap sort of n items by `less`, each exchange by `swap`: no
// memory needed, n log n however the file system listed them.
template <class Less, class Swap>
void heapSort(int n, Less less, Swap swap) {
    auto sift = [&](int root, int end) {
        for (int child; (child = 2 * root + 1) < end; root = child) {
            if (child + 1 < end && less(child, child + 1)) ++child;
            if (!less(root, child)) return;
            swap(root, child);
        }
    };
    for (int i = n / 2 - 1; i >= 0; --i) sift(i, n);
    for (int end = n - 1; end > 0; --end) {
        swap(0, end);
        sift(0, end);
    }
}

// A list of plain records that grows as it is filled; null from add() when
// there is no memory.
template <class T>
class Grown {
public:
    Grown() = default;
    ~Grown() { releaseMemory(items_); }
    Grown(const Grown&) = delete;
    Grown& operator=(const Grown&) = delete;
    int count() const { return count_; }
    T& at(int i) { return items_[i]; }
    const T& at(int i) const { return items_[i]; }
    T* add() {
        if (count_ == capacity_) {
            const int more = capacity_ ? capacity_ * 2 : 16;
            T* bigger = makeArray<T>(size_t(more));
            if (!bigger) return nullptr;
            for (int i = 0; i < count_; ++i) bigger[i] = items_[i];
            releaseMemory(items_);
            items_ = bigger;
            capacity_ = more;
        }
        items_[count_] = T{};
        return &items_[count_++];
    }
    void cut(int count) { count_ = count < count_ ? count : count_; }
    // Items [first, first + n) in the order `before` gives (a total order: names of one folder differ).
    template <class Before>
    void sort(Before before, int first = 0, int n = -1) {
        if (n < 0) n = count_;
        heapSort(
            n, [&](int a, int b) { return before(items_[first + a], items_[first + b]); },
            [&](int a, int b) {
                T held = items_[first + a];
                items_[first + a] = items_[first + b];
                items_[first + b] = held;
            });
    }

private:
    T* items_ = nullptr;
    int count_ = 0, capacity_ = 0;
};

}  // namespace detail

class GaugeShelf {
public:
    GaugeShelf() = default;
    ~GaugeShelf() {
        releaseMemory(order_);
        releaseMemory(byPath_);
    }
    GaugeShelf(const GaugeShelf&) = delete;
    GaugeShelf& operator=(const GaugeShelf&) = delete;

    int count() const { return libraries_.count(); }
    ShelfLibrary& at(int i) { return libraries_.at(i); }
    const ShelfLibrary& at(int i) const { return libraries_.at(i); }
    // The i-th library in name order (of the names shown), case aside; after finish().
    int ordered(int i) const { return order_[i]; }
    int folderCount() const { return folders_.count(); }
    const ShelfFolder& folder(int i) const { return folders_.at(i); }

    // The .gau files of a folder, its libraries named `shown`/NAME. False
    // with `listed` false when the folder cannot be listed (nothing added),
    // false with `listed` true when there is no memory.
    template <class Files>
    requires FolderEntries<Files> && JoinPaths<Files>
    bool addFolder(Files& files, const char* path, const char* shown, bool& listed) {
        const int first = libraries_.count();
        bool room = true;
        listed = files.forEachEntry(path, [&](const FolderEntry& e) {
            if (!room || e.folder || !endsWithFolded(e.name, ".gau")) return;
            ShelfLibrary* l = libraries_.add();
            if (!l) {
                room = false;
                return;
            }
            l->folder = folders_.count();
            l->bytes = e.bytes;
            files.join(path, e.name, l->path, sizeof l->path);
            Text t;
            copyText(l->shown, sizeof l->shown, t.str(shown).ch('/').str(e.name).c_str());
        });
        ShelfFolder* f = listed && room ? folders_.add() : nullptr;
        if (!f) {  // not listed, or listed with no memory to keep it
            libraries_.cut(first);
            return false;
        }
        copyText(f->path, sizeof f->path, path);
        f->first = first;
        f->count = libraries_.count() - first;
        libraries_.sort(
            [](const ShelfLibrary& a, const ShelfLibrary& b) {
                return detail::beforeFolded(baseNameOf(a.path), baseNameOf(b.path));
            },
            first, f->count);
        return true;
    }

    // The listing's order and the table of paths; false when there is no memory.
    bool finish() {
        releaseMemory(order_);
        releaseMemory(byPath_);
        const int n = count();
        order_ = makeArray<int>(size_t(n) + 1);
        slots_ = 16;
        while (slots_ < 2 * n) slots_ *= 2;
        byPath_ = makeArray<int>(size_t(slots_));
        if (!order_ || !byPath_) return false;
        for (int i = 0; i < slots_; ++i) byPath_[i] = -1;
        for (int i = 0; i < n; ++i) {
            order_[i] = i;
            int s = int(print(at(i).path) & uint64_t(slots_ - 1));
            while (byPath_[s] >= 0) s = (s + 1) & (slots_ - 1);
            byPath_[s] = i;
        }
        detail::heapSort(
            n, [&](int a, int b) { return detail::beforeFolded(at(order_[a]).shown, at(order_[b]).shown); },
            [&](int a, int b) {
                const int t = order_[a];
                order_[a] = order_[b];
                order_[b] = t;
            });
        return true;
    }

    // The library of a path as the host joined it, or -1.
    int find(const char* path) const {
        if (!byPath_) return -1;
        for (int s = int(print(path) & uint64_t(slots_ - 1)); byPath_[s] >= 0; s = (s + 1) & (slots_ - 1))
            if (sameText(at(byPath_[s]).path, path)) return byPath_[s];
        return -1;
    }
    int findFolder(const char* path) const {
        for (int i = 0; i < folders_.count(); ++i)
            if (sameText(folders_.at(i).path, path)) return i;
        return -1;
    }

    // What the panel's file view asks of the libraries already read
    // (panel_file_view.h): whether a folder is on the shelf, its files as
    // listed (false when it is not here), and a library's gauges, 1 as read,
    // 0 when it is no gauge library, -1 when not read here (ask the host).
    bool holdsFolder(const char* path) const { return findFolder(path) >= 0; }
    template <class F>
    bool listFolder(const char* path, F f) const {
        const int at = findFolder(path);
        if (at < 0) return false;
        const ShelfFolder& s = folder(at);
        for (int i = s.first; i < s.first + s.count; ++i) f(baseNameOf(this->at(i).path));
        return true;
    }
    int namesOf(const char* path, GaugeNames& names) const {
        const int k = find(path);
        if (k < 0 || at(k).state == ShelfLibrary::State::Unread) return -1;
        if (at(k).state != ShelfLibrary::State::Gauge) return 0;
        names = at(k).names;
        return 1;
    }

private:
    static uint64_t print(const char* s) {
        Fnv1a f;
        for (; *s; ++s) f.add(uint8_t(*s));
        return f.value;
    }

    detail::Grown<ShelfLibrary> libraries_;
    detail::Grown<ShelfFolder> folders_;
    int* order_ = nullptr;
    int* byPath_ = nullptr;
    int slots_ = 0;
};

// One library's facts from its bytes, read once: its gauges' names and its
// still face. `face` takes the picture (for a sheet or a gallery) when
// given. False only when there is no memory (the sentence in `error`); a
// file that is no library, too long or unreadable is a state with its
// sentence in `why`.
template <ReadFiles Files>
bool readShelfLibrary(Files& files, ShelfLibrary& l, StillPicture* face, Text& error) {
    Text why;
    auto state = [&](ShelfLibrary::State s, Text& words) {
        l.state = s;
        copyText(l.why, sizeof l.why, words.c_str());
        return true;
    };
    if (l.bytes > kMaxShelfLibraryBytes)
        return state(ShelfLibrary::State::TooLarge,
                     why.str("is ").udec(l.bytes).str(" bytes, more than the 16 MiB our hosts read of a gauge library; "
                                                      "it is not read"));
    size_t length = 0;
    OwnedArray<char> bytes(files.readAll(l.path, length, why));
    if (!bytes && find(Slice{why.c_str(), why.size()}, "there is no memory") == 0) {
        error.str(l.shown).str(": ").str(why.c_str());
        return false;
    }
    if (!bytes) {
        Text words;
        return state(ShelfLibrary::State::Unreadable, words.str("cannot be read (").str(why.c_str()).ch(')'));
    }
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.get());
    if (!gaugeNamesInFile(b, length, l.names)) {
        why.clear();
        return state(ShelfLibrary::State::NotLibrary,
                     why.str("is not a gauge library the hosts can read a gauge name from"));
    }
    l.state = ShelfLibrary::State::Gauge;
    StillPicture own;
    StillPicture& still = face ? *face : own;
    why.clear();
    l.face = stillPictureOf(b, length, still, l.leftOut, why);
    if (!l.face && still.outOfMemory) {
        error.str(l.shown).str(": ").str(why.c_str());
        return false;
    }
    if (l.face) {
        l.width = still.width;
        l.height = still.height;
    } else {
        copyText(l.why, sizeof l.why, why.c_str());
    }
    return true;
}

// The library a gauge line means, by the hosts' rules (resolveGauge), or a
// FILE!GAUGE line's file where the folders hold it though its gauge is
// another (the simulator takes any of a library's gauges by name; check
// says what the hosts do with it): its path in `path`, false when none.
template <FindingFiles Files>
bool meantLibrary(Files& files, const SearchFolders& folders, const GaugeLine& g, char* path, size_t capacity) {
    const Resolution r = resolveGauge(files, folders.at, folders.count, g);
    if (r.found) {
        copyText(path, capacity, r.path);
        return true;
    }
    if (g.file.empty()) return false;
    char want[kMaxPathChars] = {}, name[kMaxPathChars] = {};
    Text t;
    copyText(want, sizeof want - 4, t.str(g.file.p, g.file.n).c_str());
    if (!endsWithFolded(want, ".gau")) copyText(want + lengthOf(want), 5, ".gau");
    for (int i = 0; i < folders.count; ++i)
        if (fileNamed(files, folders.at[i].path, want, name, sizeof name)) {
            files.join(folders.at[i].path, name, path, capacity);
            return true;
        }
    return false;
}

// The libraries a panel can reach, in the folders its gauge lines are
// looked for in (chooseFolders), each folder's named by its path; facts not
// yet read (readShelfLibrary). False with the sentence when there is no memory.
template <class Files>
requires FolderEntries<Files> && FolderFiles<Files>
bool shelfOfPanel(Files& files, const char* configPath, const char* gaugesFolder, GaugeShelf& shelf, Text& error) {
    SearchFolders folders;
    chooseFolders(files, configPath, gaugesFolder, folders);
    for (int i = 0; i < folders.count; ++i) {
        bool listed = false;
        if (!shelf.addFolder(files, folders.at[i].path, folders.at[i].path, listed) && listed) {
            error.str(folders.at[i].path).str(": there is no memory to list its libraries");
            return false;
        }
    }
    if (!shelf.finish()) {
        error.str(baseNameOf(configPath)).str(": there is no memory to list its libraries");
        return false;
    }
    return true;
}

}  // namespace panel
