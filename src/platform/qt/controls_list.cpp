// List boxes: sorted or unsorted, single selection, the classic LB_ messages.
#include <algorithm>
#include <cstring>

#include <QFontMetrics>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "platform/qt/controls_kinds.h"

namespace plat::qt {

namespace {

// Each item keeps the program's bytes (shown texts may have replaced malformed ones), and
// for an entry of a directory listing, the entry itself.
constexpr int BytesRole = Qt::UserRole, EntryNameRole = Qt::UserRole + 1,
              EntryIsDirRole = Qt::UserRole + 2;

// Sorted boxes order case-insensitively (ASCII letters), ties byte by byte.
bool sorts_before(const QByteArray &a, const QByteArray &b) {
    // The parameter is a copy, so folding leaves the caller's bytes as they were for the
    // tie-break. Bytes outside A to Z, UTF-8 sequences included, pass through unchanged.
    auto folded = [](QByteArray s) {
        for (char &c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    // "alpha" sorts before "Beta" because the folded forms decide. "A" and "a" fold to the same
    // text, so the raw bytes decide and "A" (65) comes before "a" (97).
    const QByteArray fa = folded(a), fb = folded(b);
    return fa != fb ? fa < fb : a < b;
}

// Rows as tall as the font's glyphs reach, which for some fonts is more than its ascent and
// descent: a row of those alone cuts off descenders ("garbage" would read "qarbage").
class FullHeightRows final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        const int full = option.fontMetrics.boundingRect(QStringLiteral("ÉÅgjpqy|_漢")).height();
        s.setHeight(std::max(s.height(), full));
        return s;
    }
};

class ListBoxControl final : public QListWidget, public Control {
  public:
    ListBoxControl(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent)
        : QListWidget(parent), Control(self, dialog), sorted_(t.style & LBS_SORT) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setFrameShape(t.style & WS_BORDER ? QFrame::StyledPanel : QFrame::NoFrame);
        setVerticalScrollBarPolicy(t.style & WS_VSCROLL ? Qt::ScrollBarAsNeeded
                                                        : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setItemDelegate(new FullHeightRows(this));
        if (!(t.style & LBS_NOTIFY)) return;
        // The selection, not the current row: tabbing into the box makes a row current
        // without selecting it.
        connect(this, &QListWidget::itemSelectionChanged, this, [this] {
            if (!quiet_) notify(LBN_SELCHANGE);
        });
        connect(this, &QListWidget::itemDoubleClicked, this, [this] { notify(LBN_DBLCLK); });
    }
    QWidget *widget() override { return this; }

    // Returns the row the text landed on, which in a sorted box is often not the last one. A null
    // entry marks a plain string, and entry_at later tells the two apart by the missing name role.
    int add(const QByteArray &bytes, const DirEntry *entry) {
        int row = count();
        if (sorted_) {
            int lo = 0, hi = row;
            // Finds the first row that sorts after the new text, so equal texts keep their order
            // of arrival. Adding "b" to a, b, b, c: mid 2 gives lo = 3, mid 3 gives hi = 3, and
            // the text goes in at row 3, behind both others. This relies on the rows already being
            // in sorts_before order.
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (sorts_before(bytes, item(mid)->data(BytesRole).toByteArray()))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            row = lo;
        }
        // Made without a parent list, as that constructor would append the item; insertItem places
        // it at the computed row and the list then owns it.
        auto *it = new QListWidgetItem(QString::fromUtf8(bytes));
        it->setData(BytesRole, bytes);
        if (entry) {
            it->setData(EntryNameRole, QByteArray::fromStdString(entry->name));
            it->setData(EntryIsDirRole, entry->is_directory);
        }
        const Quiet q(this);
        insertItem(row, it);
        return row;
    }

    // Clearing drops a selection too, which would otherwise be reported as a change made by the
    // user.
    void clear_entries() {
        const Quiet q(this);
        clear();
    }

    int selected_row() const {
        const QList<QListWidgetItem *> sel = selectedItems();
        // Single selection mode leaves at most one item here, so the first is the selection.
        return sel.isEmpty() ? LB_ERR : row(sel.front());
    }

    std::optional<DirEntry> entry_at(int r) const {
        const QListWidgetItem *it = item(r);
        if (!it) return std::nullopt;
        // A role that was never set reads as an invalid variant, while an empty name that was set
        // is still valid.
        if (!it->data(EntryNameRole).isValid())
            return DirEntry{it->data(BytesRole).toByteArray().toStdString(), false};
        return DirEntry{it->data(EntryNameRole).toByteArray().toStdString(),
                        it->data(EntryIsDirRole).toBool()};
    }

    LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The low 16 bits count as a signed row, so 0xFFFF becomes -1 and takes the out-of-range
        // path of each message that uses it.
        const int index = static_cast<std::int16_t>(wParam);
        switch (msg) {
        case LB_ADDSTRING:
            // QByteArray copies the string, so the caller may reuse its buffer after the call.
            return lParam ? add(QByteArray(reinterpret_cast<LPCSTR>(lParam)), nullptr) : LB_ERR;
        case LB_RESETCONTENT: clear_entries(); return 0;
        case LB_SETCURSEL: {
            const Quiet q(this);
            // Index -1 is the way to deselect, and it returns LB_ERR like a row that does not
            // exist. Current row and selection are separate in Qt, hence both are reset.
            if (index < 0 || index >= count()) {
                setCurrentRow(-1);
                clearSelection();
                return LB_ERR;
            }
            setCurrentRow(index);
            scrollToItem(item(index));
            return index;
        }
        case LB_GETCURSEL: return selected_row();
        case LB_GETTEXT: {
            // As the classic call, the caller's buffer must hold the whole text.
            const QListWidgetItem *it = item(index);
            if (!it || !lParam) return LB_ERR;
            const QByteArray bytes = it->data(BytesRole).toByteArray();
            // The extra byte is the terminating NUL that QByteArray keeps behind its data: a text
            // of 5 bytes copies 6 and returns 5.
            std::memcpy(reinterpret_cast<LPSTR>(lParam), bytes.constData(), bytes.size() + 1);
            return static_cast<LRESULT>(bytes.size());
        }
        case LB_GETCOUNT: return count();
        default: return 0;
        }
    }

  private:
    // The program's own changes of the list report no selection change.
    struct Quiet {
        // Saves the former state instead of assuming false, so an inner guard that ends does not
        // switch reporting back on for an outer one.
        explicit Quiet(ListBoxControl *l) : list(l), was(l->quiet_) { l->quiet_ = true; }
        ~Quiet() { list->quiet_ = was; }
        ListBoxControl *list;
        bool was;
    };

    // A list box shows no window text; set_text still stores it in the record, where WM_GETTEXT
    // finds it.
    void show_text(const QString &) override {}

    bool sorted_;
    bool quiet_ = false;
};

ListBoxControl *list_box(Control *c) {
    return dynamic_cast<ListBoxControl *>(c);
}

} // namespace

Control *make_list_box(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent) {
    return new ListBoxControl(t, self, dialog, parent);
}

// Replaces the whole content. Each row shows, and in a sorted box is ordered by, dir_entry_text,
// while the entry's own name and directory flag travel with the item for list_selected_entry.
bool list_fill_directory(Control *list, const std::vector<DirEntry> &entries) {
    ListBoxControl *l = list_box(list);
    if (!l) return false;
    l->clear_entries();
    for (const DirEntry &e : entries)
        l->add(QByteArray::fromStdString(dir_entry_text(e)), &e);
    return true;
}

std::optional<DirEntry> list_selected_entry(Control *list) {
    ListBoxControl *l = list_box(list);
    if (!l) return std::nullopt;
    const int r = l->selected_row();
    return r == LB_ERR ? std::nullopt : l->entry_at(r);
}

} // namespace plat::qt
