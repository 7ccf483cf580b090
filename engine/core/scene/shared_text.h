#pragma once
// Text that copies share: a cloned object, its behaviours and its material copy their names and picture
// lists without allocating. A short text is held inline, as std::string holds it; a longer one is shared
// and never changed in place (setting it makes a new one). Does not intern: equal texts set apart are
// held apart.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) { assign(std::move(text)); }
    SharedText(const char* text) { assign(text); }
    SharedText& operator=(std::string text) {
        assign(std::move(text));
        return *this;
    }
    SharedText& operator=(const char* text) {
        assign(text);
        return *this;
    }

    const std::string& str() const { return long_ ? *long_ : short_; }
    operator const std::string&() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.str() == b.str(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
    friend std::string operator+(const SharedText& a, std::string_view b) {
        std::string out = a.str();
        out += b;
        return out;
    }

private:
    void assign(std::string text) {
        if (text.size() <= std::string().capacity()) {
            short_ = std::move(text);
            long_.reset();
        } else {
            short_.clear();
            long_ = std::make_shared<const std::string>(std::move(text));
        }
    }
    std::string short_;
    std::shared_ptr<const std::string> long_;
};

// A list of texts that copies share until one is given a new list (editor values: picture names).
class SharedTexts {
public:
    SharedTexts() = default;
    SharedTexts(std::initializer_list<SharedText> texts) { assign({texts.begin(), texts.end()}); }
    SharedTexts& operator=(std::vector<SharedText> texts) {
        assign(std::move(texts));
        return *this;
    }

    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return size() == 0; }
    const SharedText& operator[](std::size_t i) const { return (*list_)[i]; }
    const SharedText* begin() const { return list_ ? list_->data() : nullptr; }
    const SharedText* end() const { return list_ ? list_->data() + list_->size() : nullptr; }
    std::vector<std::string> strings() const { return {begin(), end()}; }

private:
    void assign(std::vector<SharedText> texts) {
        if (texts.empty()) list_.reset();
        else list_ = std::make_shared<const std::vector<SharedText>>(std::move(texts));
    }
    std::shared_ptr<const std::vector<SharedText>> list_;
};

}  // namespace engine
