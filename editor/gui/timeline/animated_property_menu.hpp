#pragma once

#include <functional>
#include <memory>

#include <QMenu>

namespace kelvane::model {
class AnimatableBase;
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

class SelectionManager;

/// The MIME type of one copied keyframe: the value type as qint32, then the value as a QVariant.
inline constexpr const char* keyframe_mime_type = "application/x.kelvane-keyframe";

/// The clipboard record of a keyframe value of a property of the given value type.
QByteArray keyframe_clipboard_data(int value_type, const QVariant& value);
/// Puts the record of one keyframe value on the application clipboard.
void copy_keyframe_to_clipboard(int value_type, const QVariant& value);

/**
 * The context menu of one animatable property: add or remove the keyframe at the current
 * time, clear the animation, paste a copied keyframe, loop the animation and, for
 * positions, follow a path. Set the controller, then the property, before showing it.
 */
class AnimatedPropertyMenu : public QMenu
{
    Q_OBJECT

public:
    /// Opens the follow-path dialog for a position property; installed by the dialogs layer.
    using FollowPathOpener =
        std::function<void(model::AnimatableBase* position, model::Composition* composition,
                           SelectionManager* controller, QWidget* parent)>;
    static void set_follow_path_opener(FollowPathOpener opener);

    explicit AnimatedPropertyMenu(QWidget* parent = nullptr);
    ~AnimatedPropertyMenu() override;

    void set_controller(SelectionManager* controller);
    void set_property(model::AnimatableBase* property);
    model::AnimatableBase* property() const;

    void refresh_actions();
    bool can_paste() const;

    QAction* action_paste() const;
    QAction* action_add() const;
    QAction* action_remove() const;
    QAction* action_clear() const;
    QAction* action_loop() const;
    QAction* action_follow_path() const;

public slots:
    void paste_keyframe();
    void loop_keyframes();
    void follow_path();
    void remove_all_keyframes();
    void add_keyframe();
    void remove_keyframe();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
